// The engine's calls, one per exported function, under the exported name
// without its library prefix. The export files of the five libraries forward
// to these; white-box tests call them directly. Each behaves as documented
// in audio_api.h and sets the calling thread's error code.
#pragma once

#include "platform/audio/audio_api.h"

namespace audio_engine {

// Core
DWORD GetVersion();
BOOL SetConfig(DWORD option, DWORD value);
int ErrorGetCode();
BOOL Init(int device, DWORD freq, DWORD flags, void* window, const void* clsid);
BOOL Free();
BOOL Start();
BOOL Stop();
BOOL Pause();
BOOL SetVolume(float volume);
float GetVolume();
HSTREAM StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
BOOL StreamFree(HSTREAM handle);
double ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD ChannelSeconds2Bytes(DWORD handle, double pos);
DWORD ChannelIsActive(DWORD handle);
BOOL ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
BOOL ChannelPlay(DWORD handle, BOOL restart);
BOOL ChannelStop(DWORD handle);
BOOL ChannelPause(DWORD handle);
BOOL ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
BOOL ChannelSlideAttribute(DWORD handle, DWORD attrib, float value, DWORD time_ms);
BOOL ChannelIsSliding(DWORD handle, DWORD attrib);
QWORD ChannelGetLength(DWORD handle, DWORD mode);
BOOL ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
QWORD ChannelGetPosition(DWORD handle, DWORD mode);
DWORD ChannelGetData(DWORD handle, void* buffer, DWORD length);
HSYNC ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user);
BOOL ChannelRemoveSync(DWORD handle, HSYNC sync);
HFX ChannelSetFX(DWORD handle, DWORD type, int priority);
BOOL ChannelRemoveFX(DWORD handle, HFX fx);
BOOL FXSetParameters(HFX handle, const void* params);
BOOL FXGetParameters(HFX handle, void* params);

// Mixer
DWORD MixerGetVersion();
HSTREAM MixerStreamCreate(DWORD freq, DWORD chans, DWORD flags);
BOOL MixerStreamAddChannel(HSTREAM mixer, DWORD channel, DWORD flags);
BOOL MixerStreamAddChannelEx(HSTREAM mixer, DWORD channel, DWORD flags, QWORD start, QWORD length);
QWORD MixerChannelGetPosition(DWORD handle, DWORD mode);
BOOL MixerChannelRemove(DWORD handle);
BOOL MixerChannelRemoveSync(DWORD handle, HSYNC sync);
BOOL MixerChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
HSYNC MixerChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user);

// Encoder add-on (encoder.cpp)
HENCODE EncodeStart(DWORD channel, const char* cmdline, DWORD flags, ENCODEPROC* proc, void* user);
BOOL EncodeStop(DWORD handle);
DWORD EncodeIsActive(DWORD handle);
BOOL EncodeCastInit(HENCODE handle, const char* server, const char* password, const char* content, const char* name,
                    const char* url, const char* genre, const char* desc, const char* headers, DWORD bitrate, BOOL pub);
BOOL EncodeCastSetTitle(HENCODE handle, const char* title, const char* url);
// EncodeDroppedBytes: PCM bytes an encoder dropped because its program fell behind.
std::uint64_t EncodeDroppedBytes(HENCODE handle);

// Effects add-on
DWORD FxGetVersion();
float FxBpmDecodeGet(DWORD channel, double start_sec, double end_sec, DWORD min_max_bpm, DWORD flags,
                     BPMPROC* proc, void* user);

// Tags add-on
BOOL TagsSetUtf8(BOOL enable);
const char* TagsRead(DWORD handle, const char* format);
const char* TagsReadEx(DWORD handle, const char* format, DWORD tagtype, int codepage);
const char* TagsGetLastErrorDesc();

}  // namespace audio_engine
