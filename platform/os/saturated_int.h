// A double as an integer for every double. Times, positions and rates reach
// the suite from other programs' rows and files: 1e308 s, infinities and NaN
// parse as well as 01:05.2500, and a plain cast of a value beyond the
// integer's range is undefined behaviour (in the sanitizer builds, a stop).
#pragma once
#include <cstdint>
#include <limits>

namespace os {

// SaturatedInt64: `v` truncated toward zero; beyond the int64 range the
// nearest end of it, and 0 for NaN.
constexpr std::int64_t SaturatedInt64(double v) {
  // 2^63 is exact as a double, so every double below it (and from -2^63 up)
  // truncates to an int64.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (v != v) return 0;
  if (v >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (v < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

}  // namespace os
