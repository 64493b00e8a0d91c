// Process-wide random integers. One generator, shared by all threads behind a
// lock, seeded from the system's entropy source unless a test seeds it.
#pragma once
#include <cstdint>

namespace os {

// SeedRandom: restarts the generator from `seed`; the same seed gives the same
// sequence of RandomInt results (on the same build).
void SeedRandom(uint64_t seed);

// RandomInt: a uniformly distributed integer in [low, high], both included.
// When high < low the two bounds are swapped.
int64_t RandomInt(int64_t low, int64_t high);

}  // namespace os
