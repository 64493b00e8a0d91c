// The holder a lock reports: the one thread inside it, through every level
// of a recursive lock and a lock given up and taken again.
#include "platform/os/held_mutex.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

// HeldElsewhere: what another thread sees of `m` while this one holds it.
template <class M>
bool HeldElsewhere(const M& m) {
  bool held = true;
  std::thread other([&] { held = m.HeldByThisThread(); });
  other.join();
  return held;
}

TEST(HeldMutex, OnlyTheHolderSeesItHeld) {
  os::HeldMutex<std::mutex> m;
  EXPECT_FALSE(m.HeldByThisThread());
  {
    std::unique_lock<os::HeldMutex<std::mutex>> lock(m);
    EXPECT_TRUE(m.HeldByThisThread());
    EXPECT_FALSE(HeldElsewhere(m));
    lock.unlock();
    EXPECT_FALSE(m.HeldByThisThread());
    ASSERT_TRUE(lock.try_lock());
    EXPECT_TRUE(m.HeldByThisThread());
  }
  EXPECT_FALSE(m.HeldByThisThread());

  // Taken by another thread: not held here, and try_lock fails without
  // making this thread the holder.
  std::unique_lock<os::HeldMutex<std::mutex>> there(m);
  std::thread other([&] {
    EXPECT_FALSE(m.HeldByThisThread());
    EXPECT_FALSE(m.try_lock());
    EXPECT_FALSE(m.HeldByThisThread());
  });
  other.join();
}

TEST(HeldMutex, ARecursiveLockIsHeldUntilItsLastUnlock) {
  os::HeldMutex<std::recursive_mutex> m;
  m.lock();
  m.lock();
  ASSERT_TRUE(m.try_lock());
  m.unlock();
  m.unlock();
  EXPECT_TRUE(m.HeldByThisThread());
  EXPECT_FALSE(HeldElsewhere(m));
  m.unlock();
  EXPECT_FALSE(m.HeldByThisThread());

  // The next holder is the thread that takes it next.
  std::thread other([&] {
    std::lock_guard<os::HeldMutex<std::recursive_mutex>> lock(m);
    EXPECT_TRUE(m.HeldByThisThread());
  });
  other.join();
  EXPECT_FALSE(m.HeldByThisThread());
}

}  // namespace
