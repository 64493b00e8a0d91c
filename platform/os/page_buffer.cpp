/*
 * Implements PageBuffer on anonymous private mappings: Resize maps, trims or grows the block with
 * mremap, Reset unmaps it, and PrepareToWrite populates pages ahead of a writer with
 * MADV_POPULATE_WRITE. mapped_ holds the page-rounded length, and prepared_ marks a prefix of
 * pages already populated, which Resize cuts back when the block shrinks.
 */
#include "platform/os/page_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <utility>

namespace os {

namespace {

std::size_t PageBytes() {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

// Rounds up to whole pages: with 4096-byte pages, 5000 gives 8192 and 4096 stays 4096; near the
// top of size_t the sum wraps to a smaller value, which Resize detects.
std::size_t RoundUpToPage(std::size_t bytes) { return (bytes + PageBytes() - 1) / PageBytes() * PageBytes(); }

}  // namespace

PageBuffer::~PageBuffer() { Reset(); }

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)),
      prepared_(std::exchange(other.prepared_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
  if (this != &other) {
    Reset();
    base_ = std::exchange(other.base_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
    prepared_ = std::exchange(other.prepared_, 0);
  }
  return *this;
}

bool PageBuffer::Resize(std::size_t bytes) {
  assert(bytes > 0);
  const std::size_t want = RoundUpToPage(bytes);
  if (want < bytes) return false;  // beyond the address space
  if (base_ == nullptr) {
    void* p = ::mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    base_ = p;
  } else if (want < mapped_) {
    ::munmap(data() + want, mapped_ - want);
  } else if (want > mapped_) {
    void* p = ::mremap(base_, mapped_, want, MREMAP_MAYMOVE);
    if (p == MAP_FAILED) return false;
    base_ = p;
  }
  mapped_ = want;
  prepared_ = std::min(prepared_, mapped_);
  size_ = bytes;
  return true;
}

void PageBuffer::Reset() {
  if (base_ != nullptr) ::munmap(base_, mapped_);
  base_ = nullptr;
  size_ = mapped_ = prepared_ = 0;
}

void PageBuffer::PrepareToWrite(std::size_t offset, std::size_t bytes) {
  assert(offset <= size_ && bytes <= size_ - offset);
#ifdef MADV_POPULATE_WRITE
  const std::size_t first = std::max(prepared_, offset / PageBytes() * PageBytes());
  const std::size_t end = RoundUpToPage(offset + bytes);
  if (end <= first) return;
  // prepared_ advances only when the populated range starts exactly at it, so it always marks a
  // contiguous populated prefix; a range further ahead is populated but not counted.
  if (::madvise(data() + first, end - first, MADV_POPULATE_WRITE) == 0 && first == prepared_) prepared_ = end;
#else
  (void)offset;
  (void)bytes;
#endif
}

}  // namespace os
