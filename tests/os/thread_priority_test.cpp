#include "platform/os/thread_priority.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

// A thread made background work runs under the batch policy; the thread that
// made it, and every other, keeps its own.
TEST(ThreadPriority, BackgroundThreadOnlyChangesItself) {
  int before = -1, inside = -1;
  sched_param param{};
  ASSERT_EQ(pthread_getschedparam(pthread_self(), &before, &param), 0);
  std::thread worker([&] {
    sched_param p{};
    if (os::MakeThisThreadBackground()) pthread_getschedparam(pthread_self(), &inside, &p);
  });
  worker.join();
  if (inside == -1) GTEST_SKIP() << "the machine refuses the batch policy";
  EXPECT_EQ(inside, SCHED_BATCH);
  int after = -1;
  ASSERT_EQ(pthread_getschedparam(pthread_self(), &after, &param), 0);
  EXPECT_EQ(after, before);
}
