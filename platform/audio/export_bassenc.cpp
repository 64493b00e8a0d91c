// The encoder add-on's exported functions (bassenc.dll): the encoders live in
// the core library, reached through its add-on table, and so does casting.
// The calls the player never makes (writing data, metadata blocks, the
// built-in server) are not offered and fail cleanly.
#include "platform/audio/addon_table.h"

namespace {
const audio_engine::AddOnTable& Core() { return *OrvelloAudio_AddOns(); }

// NotOffered: sets the calling thread's error code through the core.
void NotOffered() { Core().set_error(BASS_ERROR_NOTAVAIL); }
}  // namespace

ORVELLO_AUDIO_EXPORT DWORD BASS_Encode_GetVersion() { return kAudioEncoderVersion; }
ORVELLO_AUDIO_EXPORT HENCODE BASS_Encode_Start(DWORD channel, const char* cmdline, DWORD flags, ENCODEPROC* proc,
                                               void* user) {
  return Core().encode_start(channel, cmdline, flags, proc, user);
}
ORVELLO_AUDIO_EXPORT DWORD BASS_Encode_IsActive(DWORD handle) { return Core().encode_is_active(handle); }
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_Stop(DWORD handle) { return Core().encode_stop(handle); }
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_Write(DWORD, const void*, DWORD) {
  NotOffered();
  return FALSE;
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_CastInit(HENCODE handle, const char* server, const char* password,
                                               const char* content, const char* name, const char* url,
                                               const char* genre, const char* desc, const char* headers,
                                               DWORD bitrate, BOOL pub) {
  return Core().encode_cast_init(handle, server, password, content, name, url, genre, desc, headers, bitrate, pub);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_CastSetTitle(HENCODE handle, const char* title, const char* url) {
  return Core().encode_cast_set_title(handle, title, url);
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_CastSendMeta(HENCODE, DWORD, const void*, DWORD) {
  NotOffered();
  return FALSE;
}
ORVELLO_AUDIO_EXPORT DWORD BASS_Encode_ServerInit(HENCODE, const char*, DWORD, DWORD, DWORD, ENCODECLIENTPROC*,
                                                  void*) {
  NotOffered();
  return 0;
}
ORVELLO_AUDIO_EXPORT BOOL BASS_Encode_ServerKick(HENCODE, const char*) {
  NotOffered();
  return FALSE;
}
