#include "common/time_text.h"

#include <cmath>

#include "common/number_text.h"

namespace {

// RoundHalfEven: the nearest integer, a tie going to the even neighbour,
// whatever rounding mode the calling thread has set.
double RoundHalfEven(double v) {
  const double r = std::round(v);  // ties away from zero
  if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
  return r;
}

}  // namespace

std::string FormatTime(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;

  // The fraction comes from the ten-decimal text, so it is cut at the fourth
  // decimal rather than rounded, and floating error below the tenth decimal
  // cannot turn ...9999 into the next value.
  const std::string text = FormatNumber(seconds);
  std::string fraction = "0";
  if (const auto point = text.find('.'); point != std::string::npos)
    fraction = text.substr(point + 1, 4);
  fraction.resize(4, '0');

  const double whole = seconds - ParseDecimal(fraction) / 10000.0;
  // The remainder comes first and the minutes from what it leaves, an exact
  // multiple of 60, so the two always agree (whole / 60 may round up to the
  // next minute while the remainder is still just below 60).
  const double remainder = std::fmod(whole, 60.0);
  double minutes = (whole - remainder) / 60.0;
  // Rounding removes only what lies below the fourth decimal and floating
  // error; a remainder of 59.99999999999 becomes a whole minute.
  double secs = RoundHalfEven(remainder);
  if (secs >= 60.0) {
    secs -= 60.0;
    minutes += 1.0;
  }
  // Floating error just below zero (a fraction rounded up at the tenth
  // decimal); also keeps a negative zero from printing as "-0".
  if (!(secs > 0.0)) secs = 0.0;
  if (!(minutes > 0.0)) minutes = 0.0;

  std::string result = FormatFixed(minutes, 0);
  if (result.size() < 2) result.insert(0, 2 - result.size(), '0');
  result += ':';
  const int s = static_cast<int>(secs);
  result += static_cast<char>('0' + s / 10);
  result += static_cast<char>('0' + s % 10);
  result += '.';
  result += fraction;
  return result;
}

double ParseTime(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string t(text);
  for (char& c : t)
    if (c == ':') c = '.';
  const auto point = t.find('.');
  if (point == std::string::npos) return ParseDecimal(t);
  const double minutes = ParseDecimal(std::string_view(t).substr(0, point));
  const double secs = ParseDecimal(std::string_view(t).substr(point + 1));
  return minutes * 60.0 + secs;
}
