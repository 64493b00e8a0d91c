/*
 * Formats and parses numbers with std::to_chars and std::from_chars, which ignore the locale.
 * Parsing scans its syntax by hand first, so that from_chars sees exactly the consumed span and an
 * out-of-range result can be resolved. The Parse wrappers drop the consumed count.
 */
#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// TakeSign: steps `i` past a '+' or '-' at text[i], if there is one; true for '-'.
bool TakeSign(std::string_view text, std::size_t& i) {
  if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
  return text[i++] == '-';
}

std::string NonFiniteText(double x) {
  if (std::isnan(x)) return "nan";
  return x < 0 ? "-inf" : "inf";
}

}  // namespace

std::string FormatFixed(double x, int decimals) {
  if (!std::isfinite(x)) return NonFiniteText(x);
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  // The largest double has 309 integer digits; sign, point and decimals on top.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

std::string FormatNumber(double x) {
  std::string s = FormatFixed(x, 10);
  if (!std::isfinite(x)) return s;
  const auto point = s.find('.');
  if (point != std::string::npos) {
    std::size_t end = s.size();
    while (end > point + 1 && s[end - 1] == '0') --end;
    if (end == point + 1) --end;  // nothing left after the point
    s.resize(end);
  }
  // Example: -0.00000000001 prints "-0.0000000000", loses its zeros and point to "-0", and becomes
  // "0".
  if (s == "-0") s = "0";
  return s;
}

std::size_t ParseDecimalPrefix(std::string_view text, double& value) {
  value = 0.0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsCSpace(text[i])) ++i;
  // The sign stays out of from_chars's span and is put back at the end, so "-1e-400" gives -0.0.
  const bool negative = TakeSign(text, i);
  const std::size_t start = i;  // first character of the unsigned number
  std::size_t int_digits = 0, frac_digits = 0;
  // Decimal exponent of the first nonzero digit, counted from the point, so
  // that an out-of-range result can be told apart as overflow or underflow.
  long long lead = 0;
  bool seen_nonzero = false;
  while (i < n && IsDigit(text[i])) {
    // lead counts the integer digits after the first nonzero one: "0123" gives lead 2.
    if (seen_nonzero) ++lead;
    else if (text[i] != '0') { seen_nonzero = true; lead = 0; }
    ++int_digits;
    ++i;
  }
  if (i < n && text[i] == '.') {
    std::size_t j = i + 1;
    long long pos = 0;
    while (j < n && IsDigit(text[j])) {
      --pos;
      // The first nonzero fraction digit sets lead to its negative place: "0.005" gives -3.
      if (!seen_nonzero && text[j] != '0') { seen_nonzero = true; lead = pos; }
      ++frac_digits;
      ++j;
    }
    // The point counts only beside a digit: "." alone is no number, while "5." is consumed whole.
    if (int_digits + frac_digits > 0) i = j;
  }
  if (int_digits + frac_digits == 0) return 0;
  long long exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    const bool exp_negative = TakeSign(text, j);
    // An 'e' without digits, as in "1e+", stays unconsumed and outside from_chars's span.
    if (j < n && IsDigit(text[j])) {
      while (j < n && IsDigit(text[j])) {
        // The cap lies far past the double exponent range, so it only stops long digit runs from
        // overflowing.
        if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (exp_negative) exponent = -exponent;
      i = j;
    }
  }
  double v = 0.0;
  const auto r = std::from_chars(text.data() + start, text.data() + i, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves v as it was, so the magnitude decides: "1e400" has lead+exponent 400 and
    // gives infinity, while "1e-400" gives 0.0.
    v = (seen_nonzero && lead + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc()) {
    v = 0.0;  // cannot happen for the syntax checked above
  }
  value = negative ? -v : v;
  return i;
}

double ParseDecimal(std::string_view text) {
  double v = 0.0;
  ParseDecimalPrefix(text, v);
  return v;
}

std::size_t ParseIntegerPrefix(std::string_view text, std::int64_t& value) {
  value = 0;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && IsCSpace(text[i])) ++i;
  const bool negative = TakeSign(text, i);
  if (i >= n || !IsDigit(text[i])) return 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t v = 0;  // accumulated negatively, so that the minimum fits
  bool saturated = false;
  for (; i < n && IsDigit(text[i]); ++i) {
    // Saturated digits are still consumed, so the returned count covers them.
    if (saturated) continue;
    const int d = text[i] - '0';
    // The overflow test runs before v*10-d, with division truncating toward zero: after
    // v=-922337203685477580, digit 8 passes and gives the minimum, while digit 9 saturates.
    if (v < (kMin + d) / 10) {
      saturated = true;
      continue;
    }
    v = v * 10 - d;
  }
  if (saturated) value = negative ? kMin : kMax;
  else if (negative) value = v;
  else value = (v == kMin) ? kMax : -v;
  return i;
}

std::int64_t ParseInteger(std::string_view text) {
  std::int64_t v = 0;
  ParseIntegerPrefix(text, v);
  return v;
}

std::int32_t SaturateToInt32(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}
