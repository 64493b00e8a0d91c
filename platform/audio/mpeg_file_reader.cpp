/*
 * Buffers reads of an MPEG file: Read hands out bytes from a 64 KiB buffer and refills it from the
 * descriptor when it is drained. Seek moves within the buffered bytes without a system call, and
 * otherwise repositions the file and empties the buffer. Read and Seek share start_, fill_ and
 * pos_, and Seek computes positions from them, so the file's own offset must stay at start_ +
 * fill_.
 */
#include "platform/audio/mpeg_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <algorithm>
#include <cstring>

namespace audio_engine {

namespace {

// 64 KiB: some 60 MPEG frames a call; larger buffers gain nothing measurable.
constexpr std::size_t kBufferBytes = std::size_t{64} << 10;

// ReadSome: one read that a signal does not interrupt.
ssize_t ReadSome(int fd, void* out, std::size_t count) {
  ssize_t got;
  do {
    // A read interrupted by a signal is retried; any other error returns -1 with errno set.
    got = ::read(fd, out, count);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

bool MpegFileReader::Open(const std::string& path) {
  assert(!fd_.valid());
  fd_ = os::OpenRegularFile(path, O_RDONLY);
  if (!fd_.valid()) return false;
  buffer_.resize(kBufferBytes);
  return true;
}

ssize_t MpegFileReader::Read(void* out, std::size_t count) {
  assert(fd_.valid());
  auto* to = static_cast<unsigned char*>(out);
  std::size_t done = 0;
  while (done < count) {
    if (pos_ == fill_) {
      // The consumed buffer's length moves start_ forward, so start_ stays the file offset of the
      // next read.
      start_ += static_cast<off_t>(fill_);
      pos_ = fill_ = 0;
      // A request as large as the buffer goes straight to the caller's memory.
      const bool direct = count - done >= buffer_.size();
      const ssize_t got =
          direct ? ReadSome(fd_.get(), to + done, count - done) : ReadSome(fd_.get(), buffer_.data(), buffer_.size());
      // A failure after some bytes were copied returns those bytes; -1 comes only when nothing was
      // read.
      if (got < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
      // End of file returns what was copied so far, which may be 0.
      if (got == 0) break;
      if (direct) {
        // The buffer stays empty, so advancing start_ keeps start_ + fill_ at the file's offset.
        start_ += got;
        done += static_cast<std::size_t>(got);
        continue;
      }
      fill_ = static_cast<std::size_t>(got);
    }
    const std::size_t n = std::min(count - done, fill_ - pos_);
    std::memcpy(to + done, buffer_.data() + pos_, n);
    pos_ += n;
    done += n;
  }
  return static_cast<ssize_t>(done);
}

off_t MpegFileReader::Seek(off_t offset, int whence) {
  assert(fd_.valid());
  off_t target;
  if (whence == SEEK_SET) {
    target = offset;
  } else if (whence == SEEK_CUR) {
    target = start_ + static_cast<off_t>(pos_) + offset;
  } else if (whence == SEEK_END) {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return -1;
    target = st.st_size + offset;
  } else {
    errno = EINVAL;
    return -1;
  }
  if (target < 0) {
    errno = EINVAL;
    return -1;
  }
  // With start_ 4096 and fill_ 1000, a target of 4500 sets pos_ to 404. A target of 5096 is
  // allowed too, and the next Read then refills the buffer.
  if (target >= start_ && target <= start_ + static_cast<off_t>(fill_)) {
    pos_ = static_cast<std::size_t>(target - start_);
    return target;
  }
  // Outside the buffer the file is repositioned and the buffer is emptied.
  if (::lseek(fd_.get(), target, SEEK_SET) != target) return -1;
  start_ = target;
  pos_ = fill_ = 0;
  return target;
}

}  // namespace audio_engine
