/*
 * Tests number text conversion. FormatNumber writes fixed-point text with up to ten decimals and
 * no trailing zeros, and never writes "-0". FormatFixed writes a set number of decimals. The
 * prefix parsers read a number at the start of a string and return how many characters they used,
 * and the integer parser saturates at the 64-bit limits.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

TEST(FormatNumber, TenDecimalsWithoutTrailingZeros) {
  // Rounded to ten decimals, then trimmed: 2/3 gives 0.66666666666…, which rounds to 0.6666666667.
  // Also, 4e-11 rounds to zero and is written "0" whatever its sign.
  struct Case { double in; const char* out; } cases[] = {
      {65.1234, "65.1234"},
      {65.0, "65"},
      {0.0, "0"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {-2.25, "-2.25"},
      {1.0 / 3.0, "0.3333333333"},
      {2.0 / 3.0, "0.6666666667"},     // rounded at the tenth decimal
      {0.00000000004, "0"},            // below the tenth decimal
      {-0.00000000004, "0"},           // never "-0"
      {0.00000000006, "0.0000000001"},
      {128.0, "128"},
      {1e15, "1000000000000000"},      // fixed-point, never an exponent
      {123.45678901239, "123.4567890124"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.in), c.out) << c.in;
}

TEST(FormatNumber, NonFinite) {
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(FormatNumber(std::nan("")), "nan");
}

TEST(FormatFixed, ExactDecimals) {
  EXPECT_EQ(FormatFixed(2.0, 6), "2.000000");
  EXPECT_EQ(FormatFixed(2.5, 6), "2.500000");
  // -1.25 is exact in binary, so one decimal is a true tie and goes to the even digit 2.
  EXPECT_EQ(FormatFixed(-1.25, 1), "-1.2");  // the nearest binary value, ties to even
  EXPECT_EQ(FormatFixed(99.6, 0), "100");
  // 1e300 with no decimals is written with all 301 digits, never with an exponent.
  EXPECT_EQ(FormatFixed(1e300, 0).size(), 301u);
}

TEST(ParseDecimal, ReadsTheDecimalNumberAtTheStart) {
  // A comma, a bare "e", "inf", "nan" and "0x" end or reject the number. The count includes the
  // leading whitespace, so "  \t-1.5e2x" uses 9 characters.
  struct Case { const char* in; double value; std::size_t used; } cases[] = {
      {"2.5", 2.5, 3},
      {"2,5", 2.0, 1},           // a comma ends the number
      {"  \t-1.5e2x", -150.0, 9},
      {"+7", 7.0, 2},
      {".5", 0.5, 2},
      {"5.", 5.0, 2},
      {"1e", 1.0, 1},            // an exponent needs digits
      {"1e+", 1.0, 1},
      {"3E-2", 0.03, 4},
      {"0x10", 0.0, 1},          // no hexadecimal: the number is the 0
      {"inf", 0.0, 0},
      {"nan", 0.0, 0},
      {"-", 0.0, 0},
      {".", 0.0, 0},
      {"", 0.0, 0},
      {"abc", 0.0, 0},
      {"- 5", 0.0, 0},
      {"05.2500", 5.25, 7},
  };
  for (const auto& c : cases) {
    // The -99 start shows that the output is set to 0 even when nothing is used.
    double v = -99;
    EXPECT_EQ(ParseDecimalPrefix(c.in, v), c.used) << c.in;
    EXPECT_EQ(v, c.value) << c.in;
    EXPECT_EQ(ParseDecimal(c.in), c.value) << c.in;
  }
}

TEST(ParseDecimal, OutOfRangeLikeTheCConversion) {
  EXPECT_EQ(ParseDecimal("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseDecimal("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(ParseDecimal("1e-999"), 0.0);
  // An underflow gives zero but keeps the minus sign.
  EXPECT_TRUE(std::signbit(ParseDecimal("-1e-999")));
  EXPECT_EQ(ParseDecimal("0.0000001e-400"), 0.0);
  EXPECT_EQ(ParseDecimal("0e999999999999"), 0.0);
}

TEST(ParseDecimal, RoundTripsFormatNumber) {
  for (double x : {0.1, 65.1234, 123456.7890123, -0.0000000001, 7.0}) {
    // Ten decimals survive being parsed and formatted again.
    EXPECT_EQ(FormatNumber(ParseDecimal(FormatNumber(x))), FormatNumber(x));
  }
}

TEST(ParseInteger, CConversionThatSaturates) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // An out-of-range value clamps to the limit but still counts all its digits, and "2.9" stops at
  // the point.
  struct Case { const char* in; std::int64_t value; std::size_t used; } cases[] = {
      {"42", 42, 2},
      {" -17abc", -17, 4},
      {"+3", 3, 2},
      {"", 0, 0},
      {"x1", 0, 0},
      {"-", 0, 0},
      {"2.9", 2, 1},
      {"9223372036854775807", kMax, 19},
      {"9223372036854775808", kMax, 19},
      {"-9223372036854775808", kMin, 20},
      {"-9223372036854775809", kMin, 20},
      {"99999999999999999999999", kMax, 23},
  };
  for (const auto& c : cases) {
    std::int64_t v = -99;
    EXPECT_EQ(ParseIntegerPrefix(c.in, v), c.used) << c.in;
    EXPECT_EQ(v, c.value) << c.in;
  }
}

TEST(SaturateToInt32, Clamps) {
  EXPECT_EQ(SaturateToInt32(5), 5);
  EXPECT_EQ(SaturateToInt32(std::int64_t{1} << 40), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(SaturateToInt32(-(std::int64_t{1} << 40)), std::numeric_limits<std::int32_t>::min());
}
