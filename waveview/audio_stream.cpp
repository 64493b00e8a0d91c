#include "waveview/audio_stream.h"

#include <cassert>

#include "common/audio_library.h"
#include "common/gui_thread.h"

HSTREAM OpenFileStream(const std::string& path, DWORD flags) {
  assert(OnGuiThread());
  return BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, flags);
}

HSTREAM OpenMemoryStream(const void* data, QWORD bytes, DWORD flags) {
  assert(OnGuiThread());
  return BASS_StreamCreateFile(TRUE, data, 0, bytes, flags);
}

void FreeStream(HSTREAM& stream) {
  // The engine refuses only a handle it no longer knows, one that is gone
  // already: either way the stream is no more.
  if (stream != 0 && BASS_StreamFree) (void)BASS_StreamFree(stream);
  stream = 0;
}
