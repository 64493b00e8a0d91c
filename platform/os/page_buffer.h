// A large block of memory straight from the system, for data written once from
// its start to its end (a whole decoded song): the pages are mapped ahead of
// the writer in batches instead of a fault for each 4 KiB, and a block filled
// again keeps the pages it already has.
#pragma once

#include <cstddef>

namespace os {

class PageBuffer {
 public:
  PageBuffer() = default;
  ~PageBuffer();
  PageBuffer(PageBuffer&& other) noexcept;
  PageBuffer& operator=(PageBuffer&& other) noexcept;
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  // Resize: room for `bytes` bytes (more than 0). The pages the buffer holds
  // are kept with what they hold (a smaller size gives the rest back); new ones
  // read as zero. The block may move. False, and the buffer as it was, when
  // the memory cannot be had.
  bool Resize(std::size_t bytes);

  // Reset: every page back to the system; the buffer is empty.
  void Reset();

  // PrepareToWrite: maps the pages under [offset, offset + bytes) in one call,
  // before they are written (pages prepared before and kept cost nothing);
  // changes no byte. A hint: where the system cannot do it, the writer's faults
  // map them as before.
  void PrepareToWrite(std::size_t offset, std::size_t bytes);

  unsigned char* data() const { return static_cast<unsigned char*>(base_); }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return base_ != nullptr; }

 private:
  void* base_ = nullptr;
  std::size_t size_ = 0;    // bytes asked for
  std::size_t mapped_ = 0;    // bytes mapped: size_ rounded up to whole pages
  std::size_t prepared_ = 0;  // the pages below are mapped in
};

}  // namespace os
