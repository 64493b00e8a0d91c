// The generator's own random source. The demo collection must come out byte for
// byte the same for a seed on every build and every machine, so it does not use
// the process-wide generator (which tests reseed) nor the standard distributions
// (whose results differ between library implementations).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace demo {

// DemoRandom: xoshiro256** seeded through splitmix64. One object per consumer,
// so the order in which songs are rendered never changes another song's draws.
class DemoRandom {
 public:
  explicit DemoRandom(uint64_t seed);

  // Next: the next 64 random bits.
  uint64_t Next();

  // Uniform: a double in [0, 1), 53 random bits.
  double Uniform();

  // Int: an integer in [low, high], both included; low when high < low.
  int Int(int low, int high);

  // Chance: true with probability p (0 never, 1 always).
  bool Chance(double p);

  // Fork: a new, independent generator derived from the next draw, for a
  // sub-task whose number of draws must not disturb this sequence.
  DemoRandom Fork();

  // Pick: one element of a non-empty list.
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<size_t>(Int(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  uint64_t s_[4];
};

}  // namespace demo
