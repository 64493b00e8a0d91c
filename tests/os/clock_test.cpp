/*
 * Checks that the steady millisecond clock never runs backwards over a thousand reads, that a
 * sleep lasts at least as long as asked, and that zero and negative sleeps return.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

TEST(Clock, SteadyAndSleepsAtLeastAsAsked) {
  int64_t last = os::SteadyMillis();
  for (int i = 0; i < 1000; ++i) {
    const int64_t now = os::SteadyMillis();
    ASSERT_GE(now, last);
    last = now;
  }
  const int64_t before = os::SteadyMillis();
  os::SleepMillis(30);
  EXPECT_GE(os::SteadyMillis() - before, 30);
  os::SleepMillis(0);
  os::SleepMillis(-5);  // returns at once instead of misbehaving
}
