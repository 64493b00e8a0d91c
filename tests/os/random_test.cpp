/*
 * Tests the shared generator: seeding fixes the sequence, RandomInt stays within inclusive bounds
 * given in either order and reaches each end, and threads may draw and reseed at the same time.
 */
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(Random, SameSeedSameSequence) {
  auto draw = [] {
    std::vector<int64_t> v;
    for (int i = 0; i < 50; ++i) v.push_back(os::RandomInt(0, 1000000));
    return v;
  };
  os::SeedRandom(1234);
  const auto a = draw();
  os::SeedRandom(1234);
  EXPECT_EQ(draw(), a);
  // A seed one apart must already give a different run of 50 draws.
  os::SeedRandom(1235);
  EXPECT_NE(draw(), a);
}

TEST(Random, StaysWithinBoundsAndReachesThem) {
  os::SeedRandom(7);
  struct Case { int64_t low, high; } cases[] = {
      {0, 1}, {-3, 3}, {5, 5}, {10, 1},  // swapped bounds
      {INT64_MIN, INT64_MIN + 2}, {INT64_MAX - 2, INT64_MAX},
  };
  for (const auto& c : cases) {
    // Swapped bounds such as {10, 1} are checked against the range between them, here 1..10.
    const int64_t lo = std::min(c.low, c.high), hi = std::max(c.low, c.high);
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
      const int64_t v = os::RandomInt(c.low, c.high);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      seen.insert(v);
    }
    // Bounds are inclusive, and 2000 draws must reach every value: seven for {-3, 3}, one for {5,
    // 5}, three at each end of the int64 range.
    EXPECT_EQ(static_cast<int64_t>(seen.size()), hi - lo + 1) << c.low << ".." << c.high;
  }
  const int64_t any = os::RandomInt(INT64_MIN, INT64_MAX);  // the full range is allowed
  (void)any;
}

TEST(Random, SharedByThreads) {
  std::vector<std::thread> threads;
  // Each thread adds only to its own element, so the sums need no lock.
  std::vector<int64_t> sums(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&sums, t] {
      for (int i = 0; i < 2000; ++i) sums[t] += os::RandomInt(1, 6);
    });
  os::SeedRandom(99);  // reseeding while others draw is allowed
  for (auto& th : threads) th.join();
  for (int64_t s : sums) {
    // Each of the 2000 draws lies in 1..6, so every sum lies in 2000..12000 whatever the reseed
    // does to the sequence.
    EXPECT_GE(s, 2000);
    EXPECT_LE(s, 12000);
  }
}
