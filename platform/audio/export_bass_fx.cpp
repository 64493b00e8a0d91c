// The effects add-on's exported functions (bass_fx.dll). The effects
// themselves run in the core library (BASS_ChannelSetFX).
#include "platform/audio/addon_table.h"

ORVELLO_AUDIO_EXPORT DWORD BASS_FX_GetVersion() { return kAudioEffectsVersion; }
ORVELLO_AUDIO_EXPORT float BASS_FX_BPM_DecodeGet(DWORD channel, double start_sec, double end_sec,
                                                 DWORD min_max_bpm, DWORD flags, BPMPROC* proc, void* user) {
  return OrvelloAudio_AddOns()->fx_bpm_decode_get(channel, start_sec, end_sec, min_max_bpm, flags, proc, user);
}
