#include "common/time_text.h"

#include "common/number_text.h"
#include "tests/common/locale_restore.h"
#include "tests/support/hostile_times.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <string>

namespace {

// The shown-form text of minute m, second s and fraction f (0..9999).
std::string Shown(int m, int s, int f) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d.%04d", m, s, f);
  return buf;
}

struct FormatCase { double in; const char* out; };
const FormatCase kFormatCases[] = {
    {0.0, "00:00.0000"},
    {65.25, "01:05.2500"},
    {59.99999, "00:59.9999"},           // cut, not rounded up
    {3599.5, "59:59.5000"},
    {0.00001, "00:00.0000"},
    {5999.9999, "99:59.9999"},
    {6000.0, "100:00.0000"},            // all minute digits, never a shorter time
    {7380.0, "123:00.0000"},
    {60000.25, "1000:00.2500"},
    {59.99999999999, "01:00.0000"},     // rounds to 60 s at ten decimals: carried
    {119.99999999999, "02:00.0000"},
    {119.99999999, "01:59.9999"},
    {-1.0, "00:00.0000"},               // negative input
    {-0.00001, "00:00.0000"},
    {std::numeric_limits<double>::infinity(), "00:00.0000"},
    {-std::numeric_limits<double>::infinity(), "00:00.0000"},
    {std::numeric_limits<double>::quiet_NaN(), "00:00.0000"},
    {0.1 + 0.2, "00:00.3000"},          // floating error below the tenth decimal
    {2.0, "00:02.0000"},
    {61.0005, "01:01.0005"},
    {0.00029999999999, "00:00.0003"},  // the ten-decimal text rounds up past the value
    {120.00029999999999, "02:00.0003"},
};

struct ParseCase { const char* in; double out; };
const ParseCase kParseCases[] = {
    {"01:05.2500", 65.25},
    {"01.05.2500", 65.25},              // stored form
    {"  01:05.2500  ", 65.25},
    {"65.25", 3925.0},                  // first '.' separates minutes
    {"65", 65.0},                       // no '.': plain seconds
    {"", 0.0},
    {"   ", 0.0},
    {"123:00.0000", 7380.0},
    {"abc", 0.0},
    {"00:00.0000", 0.0},
    {"99:59.9999", 5999.9999},
    {"0x1A:00", 0.0},                   // no hexadecimal: minutes read as 0
    {"inf", 0.0},
    {"nan", 0.0},
    {"1:inf", 60.0},
    {"2:", 120.0},
    {":30", 30.0},
    {"1e1", 10.0},
    {"\t01:05.2500", 65.25},            // only spaces are trimmed; the number reader skips TAB
};

}  // namespace

TEST(FormatTime, Table) {
  for (const auto& c : kFormatCases) EXPECT_EQ(FormatTime(c.in), c.out) << c.in;
}

TEST(ParseTime, Table) {
  for (const auto& c : kParseCases) EXPECT_DOUBLE_EQ(ParseTime(c.in), c.out) << '"' << c.in << '"';
}

// Times no editor writes, as another program may store them: each parses to
// its value (infinities and NaN included), and its text is "00:00.0000"
// below zero and for no number, else all its minute digits, which read back
// as the same time.
TEST(TimeText, TimesBeyondEveryRange) {
  for (const auto& t : test_support::HostileTimes()) {
    SCOPED_TRACE(t.text);
    const double parsed = ParseTime(t.text);
    if (std::isnan(t.seconds)) EXPECT_TRUE(std::isnan(parsed));
    else EXPECT_EQ(parsed, t.seconds);
    const std::string text = FormatTime(t.seconds);
    if (!(t.seconds > 0) || !std::isfinite(t.seconds)) {
      EXPECT_EQ(text, "00:00.0000");
      continue;
    }
    EXPECT_GT(text.size(), 20u);
    EXPECT_NEAR(ParseTime(text) / t.seconds, 1.0, 1e-12) << text;
  }
}

TEST(ParseTime, StoredFormEqualsShownForm) {
  for (int m = 0; m < 100; m += 7)
    for (int s = 0; s < 60; s += 11)
      for (int f = 0; f < 10000; f += 997) {
        std::string shown = Shown(m, s, f);
        std::string stored = shown;
        stored[2] = '.';
        EXPECT_EQ(ParseTime(shown), ParseTime(stored)) << shown;
      }
}

// Every minute and second with a spread of fractions, plus every fraction at
// the seconds where carries are most likely: FormatTime(ParseTime(t)) == t.
TEST(TimeText, SampledRoundTrip) {
  int failures = 0;
  auto check = [&](int m, int s, int f) {
    const std::string t = Shown(m, s, f);
    const std::string back = FormatTime(ParseTime(t));
    if (back != t && ++failures <= 10) ADD_FAILURE() << t << " came back as " << back;
  };
  for (int m = 0; m < 100; ++m)
    for (int s = 0; s < 60; ++s)
      for (int f = (m * 60 + s) % 37; f < 10000; f += 37) check(m, s, f);
  for (int m : {0, 1, 59, 98, 99})
    for (int s : {0, 1, 58, 59})
      for (int f = 0; f < 10000; ++f) check(m, s, f);
  EXPECT_EQ(failures, 0);
}

// A thread that sets a comma-decimal locale must not change any time text.
TEST(TimeText, IndependentOfACommaDecimalLocale) {
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"};
  LocaleRestore restore;
  const char* chosen = nullptr;
  for (const char* n : names) {
    try {
      std::locale::global(std::locale(n));
      chosen = n;
      break;
    } catch (const std::runtime_error&) {
    }
  }
  if (!chosen) GTEST_SKIP() << "no comma-decimal locale is installed (tools/packages.sh adds de_DE.UTF-8)";
  std::setlocale(LC_ALL, chosen);
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  ASSERT_STREQ(probe, "2,5") << "locale " << chosen << " does not use a decimal comma";

  for (const auto& c : kFormatCases) EXPECT_EQ(FormatTime(c.in), c.out) << c.in;
  for (const auto& c : kParseCases) EXPECT_DOUBLE_EQ(ParseTime(c.in), c.out) << c.in;
  for (int f = 0; f < 10000; f += 13) {
    const std::string t = Shown(12, 34, f);
    EXPECT_EQ(FormatTime(ParseTime(t)), t);
  }
  EXPECT_DOUBLE_EQ(ParseTime("01:05,2500"), 65.0);  // a comma is never a decimal point
  EXPECT_EQ(FormatNumber(2.5), "2.5");
  EXPECT_EQ(FormatFixed(2.5, 6), "2.500000");
  EXPECT_EQ(ParseDecimal("2.5"), 2.5);
  EXPECT_EQ(ParseDecimal("2,5"), 2.0);
}
