// The file an MPEG audio decoder reads, through a buffer: libmpg123 reads a
// frame's header and body with a call each, which unbuffered is two system
// calls per 26 ms of sound (about 46,000 for a ten-minute song, and as many
// again for the scan that counts its exact length).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/os/files.h"

namespace audio_engine {

class MpegFileReader {
 public:
  // Open: the native file `path` for reading; false when it does not open or
  // is no regular file (a named pipe is never waited for).
  bool Open(const std::string& path);
  MpegFileReader() = default;
  MpegFileReader(const MpegFileReader&) = delete;
  MpegFileReader& operator=(const MpegFileReader&) = delete;

  // Read and Seek behave as POSIX read and lseek on the file (the reader
  // functions libmpg123 takes); a seek within the buffered bytes reads nothing.
  // Precondition: the file is open.
  ssize_t Read(void* out, std::size_t count);
  off_t Seek(off_t offset, int whence);

 private:
  os::OwnedFd fd_;
  std::vector<unsigned char> buffer_;
  std::size_t pos_ = 0;   // next byte of the buffer to hand out
  std::size_t fill_ = 0;  // bytes the buffer holds
  off_t start_ = 0;       // file offset of the buffer's first byte; the file's own offset is start_ + fill_
};

}  // namespace audio_engine
