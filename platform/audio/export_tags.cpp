// The tags library's exported functions (tags.dll). Reading tags is not part
// of this engine yet: every call but the version fails, texts come back empty.
#include "platform/audio/audio_api.h"

#define ORVELLO_AUDIO_EXPORT extern "C" __attribute__((visibility("default")))

ORVELLO_AUDIO_EXPORT DWORD TAGS_GetVersion() { return kAudioTagsVersion; }
ORVELLO_AUDIO_EXPORT BOOL TAGS_SetUTF8(BOOL) { return FALSE; }
ORVELLO_AUDIO_EXPORT const char* TAGS_Read(DWORD, const char*) { return ""; }
ORVELLO_AUDIO_EXPORT const char* TAGS_ReadEx(DWORD, const char*, DWORD, int) { return ""; }
ORVELLO_AUDIO_EXPORT const char* TAGS_GetLastErrorDesc() { return "tags are not available"; }
