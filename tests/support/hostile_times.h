// Times that no editor writes and another program may store: beyond the
// double range, far past any file, below zero, and no number at all. Each is
// given as the stored text and as the seconds ParseTime reads from it, so a
// test can put it into a row or hand it to a conversion directly.
#pragma once
#include <limits>
#include <vector>

namespace test_support {

struct HostileTime {
  const char* text;  // as a row stores it
  double seconds;    // as ParseTime reads it
};

inline std::vector<HostileTime> HostileTimes() {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  return {
      {"1e308", 1e308},
      {"-1e308", -1e308},
      {"1e400", kInf},
      {"-1e400", -kInf},
      // Infinite minutes and minus infinite seconds: no number at all.
      {"1e400.-1e400", std::numeric_limits<double>::quiet_NaN()},
      {"00.1e308", 1e308},
      // Just past the int64 range in seconds, and as far below it.
      {"153722867280912931.0", 153722867280912931.0 * 60},
      {"-9223372036854775809", -9223372036854775809.0},
  };
}

}  // namespace test_support
