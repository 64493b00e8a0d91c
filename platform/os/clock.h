// A steady clock for intervals and time-outs; it never jumps with the wall clock.
#pragma once
#include <cstdint>

namespace os {

// SteadyMillis: milliseconds since an unspecified fixed point (boot or first
// use); only differences between two readings are meaningful.
int64_t SteadyMillis();

// SleepMillis: suspends the calling thread for at least `ms` milliseconds;
// returns at once for zero or negative values.
void SleepMillis(int64_t ms);

}  // namespace os
