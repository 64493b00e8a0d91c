/*
 * Builds date texts by scanning a pattern from left to right, replacing each recognized percent
 * token with a zero-padded number taken from a std::tm and copying all other characters.
 * FormatLocalDate and FormatLocalDateNow first convert a time_t to local time and then hand the
 * result to FormatDate.
 */
#include "platform/os/date_format.h"

#include <charconv>

namespace os {
namespace {

// Appends `value` with at least `width` digits, zero-padded; negative years keep their sign.
void AppendNumber(std::string& out, long value, int width) {
  char buf[24];
  bool negative = value < 0;
  // The magnitude is taken in unsigned arithmetic, so negating even the most negative long cannot
  // overflow.
  unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
  (void)ec;
  const int digits = static_cast<int>(end - buf);
  if (negative) out.push_back('-');
  for (int i = digits; i < width; ++i) out.push_back('0');
  out.append(buf, end);
}

}  // namespace

std::string FormatDate(std::string_view pattern, const std::tm& tm) {
  struct Token { std::string_view text; int field; int width; };
  // Longest first: %yyyy before %yy.
  static constexpr Token kTokens[] = {
      {"%yyyy", 0, 4}, {"%yy", 1, 2}, {"%mm", 2, 2}, {"%dd", 3, 2}, {"%hh", 4, 2}, {"%ii", 5, 2}, {"%ss", 6, 2},
  };
  const long year = 1900L + tm.tm_year;
  // The two-digit year is kept non-negative: year 2024 gives 24, and year -5 gives ((-5 % 100) +
  // 100) % 100 = 95.
  const long values[] = {year, ((year % 100) + 100) % 100, tm.tm_mon + 1L, tm.tm_mday, tm.tm_hour, tm.tm_min,
                         tm.tm_sec};
  std::string out;
  out.reserve(pattern.size() + 8);
  size_t i = 0;
  while (i < pattern.size()) {
    bool matched = false;
    if (pattern[i] == '%') {
      for (const Token& t : kTokens) {
        // substr clips at the end of the pattern, so a token cut short there, such as a trailing
        // "%y", does not match and is copied as text.
        if (pattern.substr(i, t.text.size()) == t.text) {
          AppendNumber(out, values[t.field], t.width);
          i += t.text.size();
          matched = true;
          break;
        }
      }
    }
    if (!matched) out.push_back(pattern[i++]);
  }
  return out;
}

std::string FormatLocalDate(std::string_view pattern, std::time_t when) {
  std::tm tm{};
  // If localtime_r fails, a zeroed tm is formatted instead, giving year 1900, month 01 and day 00.
  if (!::localtime_r(&when, &tm)) return FormatDate(pattern, std::tm{});
  return FormatDate(pattern, tm);
}

std::string FormatLocalDateNow(std::string_view pattern) { return FormatLocalDate(pattern, std::time(nullptr)); }

}  // namespace os
