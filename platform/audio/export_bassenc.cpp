// The encoder add-on's exported functions (bassenc.dll). Encoding and casting
// are not part of this engine yet: every call but the version fails.
#include "platform/audio/audio_api.h"

#define ORVELLO_AUDIO_EXPORT extern "C" __attribute__((visibility("default")))

ORVELLO_AUDIO_EXPORT DWORD BASS_Encode_GetVersion() { return kAudioEncoderVersion; }
ORVELLO_AUDIO_EXPORT DWORD BASS_Encode_IsActive(DWORD) { return BASS_ACTIVE_STOPPED; }
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_Stop(DWORD) { return FALSE; }
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_Write(DWORD, const void*, DWORD) { return FALSE; }
ORVELLO_AUDIO_EXPORT HENCODE BASS_Encode_Start(DWORD, const char*, DWORD, ENCODEPROC*, void*) { return 0; }
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_CastInit(HENCODE, const char*, const char*, const char*, const char*,
                                               const char*, const char*, const char*, const char*, DWORD, BOOL) {
  return FALSE;
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_CastSetTitle(HENCODE, const char*, const char*) { return FALSE; }
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_CastSendMeta(HENCODE, DWORD, const void*, DWORD) { return FALSE; }
ORVELLO_AUDIO_EXPORT DWORD BASS_Encode_ServerInit(HENCODE, const char*, DWORD, DWORD, DWORD, ENCODECLIENTPROC*,
                                                  void*) {
  return 0;
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_ServerKick(HENCODE, const char*) { return FALSE; }
