// The mixer add-on's exported functions (bassmix.dll): the engine lives in
// the core library, reached through its add-on table.
#include "platform/audio/addon_table.h"

namespace {
// Each call fetches the table again instead of caching it; the table is a static in the core, so
// the pointer is the same every time.
const audio_engine::AddOnTable& Core() { return *OrvelloAudio_AddOns(); }
}  // namespace

// The version comes from this library's own constant, not from the core.
ORVELLO_AUDIO_EXPORT DWORD BASS_Mixer_GetVersion() { return kAudioMixerVersion; }
ORVELLO_AUDIO_EXPORT HSTREAM BASS_Mixer_StreamCreate(DWORD freq, DWORD chans, DWORD flags) {
  // The mixer is created in the core's registry, so its handle also works with the core's
  // BASS_Channel calls, such as BASS_ChannelPlay.
  return Core().mixer_stream_create(freq, chans, flags);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Mixer_StreamAddChannel(HSTREAM mixer, DWORD channel, DWORD flags) {
  return Core().mixer_stream_add_channel(mixer, channel, flags);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Mixer_StreamAddChannelEx(HSTREAM mixer, DWORD channel, DWORD flags, QWORD start,
                                                        QWORD length) {
  return Core().mixer_stream_add_channel_ex(mixer, channel, flags, start, length);
}
ORVELLO_AUDIO_EXPORT QWORD BASS_Mixer_ChannelGetPosition(DWORD handle, DWORD mode) {
  return Core().mixer_channel_get_position(handle, mode);
}
// Everything below returns exactly what the core call returns and leaves setting the error code to
// it.
ORVELLO_AUDIO_EXPORT BOOL BASS_Mixer_ChannelRemove(DWORD handle) { return Core().mixer_channel_remove(handle); }
ORVELLO_AUDIO_EXPORT BOOL BASS_Mixer_ChannelRemoveSync(DWORD handle, HSYNC sync) {
  return Core().mixer_channel_remove_sync(handle, sync);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Mixer_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
  return Core().mixer_channel_set_position(handle, pos, mode);
}
ORVELLO_AUDIO_EXPORT HSYNC BASS_Mixer_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc,
                                                     void* user) {
  return Core().mixer_channel_set_sync(handle, type, param, proc, user);
}
