#include "platform/os/page_buffer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Fill: bytes that tell every position apart.
void Fill(const os::PageBuffer& b, std::size_t from, std::size_t to, unsigned char salt) {
  for (std::size_t i = from; i < to; ++i) b.data()[i] = static_cast<unsigned char>(i * 31 + salt);
}

bool Holds(const os::PageBuffer& b, std::size_t from, std::size_t to, unsigned char salt) {
  for (std::size_t i = from; i < to; ++i)
    if (b.data()[i] != static_cast<unsigned char>(i * 31 + salt)) return false;
  return true;
}

bool Zero(const os::PageBuffer& b, std::size_t from, std::size_t to) {
  return std::all_of(b.data() + from, b.data() + to, [](unsigned char c) { return c == 0; });
}

// A buffer filled again at other sizes keeps what its kept pages hold, gives the
// new pages as zeros (also those given back by a smaller size and taken again),
// and a prepared range keeps its bytes.
TEST(PageBuffer, ResizeKeepsTheHeldBytesAndAddsZeros) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  os::PageBuffer b;
  EXPECT_FALSE(b);
  ASSERT_TRUE(b.Resize(10 * page + 44));
  ASSERT_TRUE(b);
  EXPECT_EQ(b.size(), 10 * page + 44);
  EXPECT_TRUE(Zero(b, 0, b.size()));
  Fill(b, 0, b.size(), 1);

  b.PrepareToWrite(3, 4 * page);  // a hint: the bytes stay
  b.PrepareToWrite(0, b.size());
  EXPECT_TRUE(Holds(b, 0, b.size(), 1));

  ASSERT_TRUE(b.Resize(2 * page + 7));
  EXPECT_TRUE(Holds(b, 0, 2 * page + 7, 1));
  ASSERT_TRUE(b.Resize(300 * page));  // may move
  EXPECT_TRUE(Holds(b, 0, 2 * page + 7, 1));
  EXPECT_TRUE(Zero(b, 3 * page, 300 * page)) << "pages given back read as zero again";
  b.PrepareToWrite(page, 299 * page);
  EXPECT_TRUE(Holds(b, 0, 2 * page + 7, 1));
  EXPECT_TRUE(Zero(b, 3 * page, 300 * page));

  b.Reset();
  EXPECT_FALSE(b);
  EXPECT_EQ(b.size(), 0u);
  ASSERT_TRUE(b.Resize(1));
  EXPECT_EQ(b.data()[0], 0);
}

TEST(PageBuffer, MovesOwnTheirPages) {
  os::PageBuffer a;
  ASSERT_TRUE(a.Resize(5000));
  Fill(a, 0, 5000, 7);
  os::PageBuffer b = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(a.size(), 0u);
  ASSERT_TRUE(b);
  EXPECT_TRUE(Holds(b, 0, 5000, 7));
  os::PageBuffer c;
  ASSERT_TRUE(c.Resize(100));
  c = std::move(b);
  EXPECT_EQ(c.size(), 5000u);
  EXPECT_TRUE(Holds(c, 0, 5000, 7));
}

TEST(PageBuffer, MemoryThatCannotBeHadLeavesTheBufferAsItWas) {
  os::PageBuffer b;
  ASSERT_TRUE(b.Resize(4096));
  Fill(b, 0, 4096, 3);
  // More than any address space holds.
  EXPECT_FALSE(b.Resize(std::size_t{1} << 62));
  EXPECT_EQ(b.size(), 4096u);
  EXPECT_TRUE(Holds(b, 0, 4096, 3));
  os::PageBuffer empty;
  EXPECT_FALSE(empty.Resize(std::size_t{1} << 62));
  EXPECT_FALSE(empty);
  EXPECT_FALSE(empty.Resize(~std::size_t{0}));
}

}  // namespace
