// The core library's exported functions (bass.dll).
#include "platform/audio/addon_table.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/mixing_thread.h"

namespace ae = audio_engine;

// Each export below only forwards its arguments to the audio_engine call of the same name without
// the BASS_ prefix and returns that call's result. The engine call takes the engine lock and sets
// the calling thread's error code, so nothing here locks or sets an error.
ORVELLO_AUDIO_EXPORT DWORD BASS_GetVersion() { return ae::GetVersion(); }
ORVELLO_AUDIO_EXPORT BOOL BASS_SetConfig(DWORD option, DWORD value) { return ae::SetConfig(option, value); }
// The code is thread_local in the engine, so this returns only what the last call on this same
// thread set.
ORVELLO_AUDIO_EXPORT int BASS_ErrorGetCode() { return ae::ErrorGetCode(); }
ORVELLO_AUDIO_EXPORT BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* window, const void* clsid) {
  return ae::Init(device, freq, flags, window, clsid);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Free() { return ae::Free(); }
ORVELLO_AUDIO_EXPORT BOOL BASS_Start() { return ae::Start(); }
ORVELLO_AUDIO_EXPORT BOOL BASS_Stop() { return ae::Stop(); }
ORVELLO_AUDIO_EXPORT BOOL BASS_Pause() { return ae::Pause(); }
ORVELLO_AUDIO_EXPORT BOOL BASS_SetVolume(float volume) { return ae::SetVolume(volume); }
ORVELLO_AUDIO_EXPORT float BASS_GetVolume() { return ae::GetVolume(); }
ORVELLO_AUDIO_EXPORT HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length,
                                                   DWORD flags) {
  return ae::StreamCreateFile(mem, file, offset, length, flags);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_StreamFree(HSTREAM handle) { return ae::StreamFree(handle); }
ORVELLO_AUDIO_EXPORT double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
  return ae::ChannelBytes2Seconds(handle, pos);
}
ORVELLO_AUDIO_EXPORT QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos) {
  return ae::ChannelSeconds2Bytes(handle, pos);
}
ORVELLO_AUDIO_EXPORT DWORD BASS_ChannelIsActive(DWORD handle) { return ae::ChannelIsActive(handle); }
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
  return ae::ChannelGetInfo(handle, info);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) { return ae::ChannelPlay(handle, restart); }
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelStop(DWORD handle) { return ae::ChannelStop(handle); }
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelPause(DWORD handle) { return ae::ChannelPause(handle); }
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value) {
  return ae::ChannelSetAttribute(handle, attrib, value);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time_ms) {
  return ae::ChannelSlideAttribute(handle, attrib, value, time_ms);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelIsSliding(DWORD handle, DWORD attrib) {
  return ae::ChannelIsSliding(handle, attrib);
}
ORVELLO_AUDIO_EXPORT QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
  return ae::ChannelGetLength(handle, mode);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
  return ae::ChannelSetPosition(handle, pos, mode);
}
ORVELLO_AUDIO_EXPORT QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
  return ae::ChannelGetPosition(handle, mode);
}
ORVELLO_AUDIO_EXPORT DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  return ae::ChannelGetData(handle, buffer, length);
}
// The engine keeps proc and user and passes them back when the sync fires. The engine lock is not
// held while a sync callback runs, so the callback may call these exports again.
ORVELLO_AUDIO_EXPORT HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
  return ae::ChannelSetSync(handle, type, param, proc, user);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync) {
  return ae::ChannelRemoveSync(handle, sync);
}
// The HFX comes from the same counter as channel and sync handles, so it never equals a live
// channel handle and is never reused.
ORVELLO_AUDIO_EXPORT HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority) {
  return ae::ChannelSetFX(handle, type, priority);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx) { return ae::ChannelRemoveFX(handle, fx); }
ORVELLO_AUDIO_EXPORT BOOL BASS_FXSetParameters(HFX handle, const void* params) {
  return ae::FXSetParameters(handle, params);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_FXGetParameters(HFX handle, void* params) {
  return ae::FXGetParameters(handle, params);
}

// The other four libraries reach the engine only through this pointer. Their channels therefore
// live in this library's single registry, and their errors land in its per-thread error code.
// set_error is in the table so that an add-on's own failures, such as the encoder's calls that are
// not offered, show up in BASS_ErrorGetCode.
ORVELLO_AUDIO_EXPORT const audio_engine::AddOnTable* OrvelloAudio_AddOns() {
  // Entries are matched to AddOnTable's members by position. Swapping two entries of the same
  // signature still compiles but exchanges the calls: MixerChannelRemove and EncodeStop are both
  // BOOL(DWORD), for example. The static is built once, on the first call, and C++ makes that
  // first initialization thread-safe.
  static const audio_engine::AddOnTable table{
      ae::MixerStreamCreate,       ae::MixerStreamAddChannel,   ae::MixerStreamAddChannelEx,
      ae::MixerChannelGetPosition, ae::MixerChannelRemove,      ae::MixerChannelRemoveSync,
      ae::MixerChannelSetPosition, ae::MixerChannelSetSync,     ae::FxBpmDecodeGet,
      ae::ErrorGetCode,            ae::EncodeStart,             ae::EncodeStop,
      ae::EncodeIsActive,          ae::EncodeCastInit,          ae::EncodeCastSetTitle,
      ae::SetError,                ae::TagsSetUtf8,             ae::TagsRead,
      ae::TagsReadEx,              ae::TagsGetLastErrorDesc};
  // Callers dereference this pointer without a null check, so it must stay non-null.
  return &table;
}

// OrvelloAudio_OnMixingThread: whether the caller runs on the engine's mixing
// thread, so that the programs can assert what must never run there.
ORVELLO_AUDIO_EXPORT BOOL OrvelloAudio_OnMixingThread() { return ae::OnMixingThread() ? TRUE : FALSE; }
