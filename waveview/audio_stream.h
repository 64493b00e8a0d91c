// Opening and freeing the audio streams of the editors (the view's, a chosen
// file's probe, the import's). Streams are opened on the GUI thread only: the
// editors' one piece of code on the engine's thread, the preview's skip
// callback, never opens one.
#pragma once
#include <string>

#include "platform/audio/audio_api.h"

// OpenFileStream: a stream of the file at the system path `path` with the
// engine's `flags`; 0 when the engine cannot open it. GUI thread (asserted).
[[nodiscard]] HSTREAM OpenFileStream(const std::string& path, DWORD flags);

// OpenMemoryStream: a stream of the `bytes` bytes of a file held at `data`,
// which must outlive it; 0 when the engine cannot read it. GUI thread
// (asserted).
[[nodiscard]] HSTREAM OpenMemoryStream(const void* data, QWORD bytes, DWORD flags);

// FreeStream: frees `stream` when it holds one (and an engine is loaded), then
// sets it to 0.
void FreeStream(HSTREAM& stream);

// ScopedStream: a stream of a file (OpenFileStream), freed when it goes.
class ScopedStream {
 public:
  ScopedStream(const std::string& path, DWORD flags) : handle_(OpenFileStream(path, flags)) {}
  ~ScopedStream() { FreeStream(handle_); }
  ScopedStream(const ScopedStream&) = delete;
  ScopedStream& operator=(const ScopedStream&) = delete;
  HSTREAM handle() const { return handle_; }

 private:
  HSTREAM handle_;
};
