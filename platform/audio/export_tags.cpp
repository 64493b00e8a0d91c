// The tags library's exported functions (tags.dll). The reading runs in the
// core library, which knows the streams' files.
#include "platform/audio/addon_table.h"

ORVELLO_AUDIO_EXPORT DWORD TAGS_GetVersion() { return kAudioTagsVersion; }
ORVELLO_AUDIO_EXPORT BOOL TAGS_SetUTF8(BOOL enable) { return OrvelloAudio_AddOns()->tags_set_utf8(enable); }
ORVELLO_AUDIO_EXPORT const char* TAGS_Read(DWORD handle, const char* format) {
  return OrvelloAudio_AddOns()->tags_read(handle, format);
}
ORVELLO_AUDIO_EXPORT const char* TAGS_ReadEx(DWORD handle, const char* format, DWORD tagtype, int codepage) {
  return OrvelloAudio_AddOns()->tags_read_ex(handle, format, tagtype, codepage);
}
ORVELLO_AUDIO_EXPORT const char* TAGS_GetLastErrorDesc() { return OrvelloAudio_AddOns()->tags_get_last_error_desc(); }
