/*
 * Pins down the pattern language of os::FormatDate. Tokens are lower-case percent codes for the
 * year (at least four digits, or its last two), month, day, hour, minute and second, zero-padded
 * to two digits and matched longest first. Anything else is copied as it is. FormatLocalDate is
 * checked under fixed time zones set through the TimeZone guard, and the Now form is checked only
 * for its shape, because its value changes.
 */
#include "platform/os/date_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Fills a std::tm from calendar numbers: tm_year counts from 1900 and tm_mon from 0, so Tm(2024,
// 3, 7, ...) stores 124 and 2.
std::tm Tm(int year, int mon, int day, int h, int m, int s) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = mon - 1;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  return tm;
}

// Pins the local time zone for one test.
struct TimeZone {
  // Keeps any TZ that was already set, then sets the new one and calls tzset so local-time
  // conversions use it at once. The destructor puts the old value back in the same way.
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (old_.empty()) ::unsetenv("TZ");
    else ::setenv("TZ", old_.c_str(), 1);
    ::tzset();
  }
  std::string old_;
};

}  // namespace

TEST(FormatDate, TokensOfTheSuitesPatterns) {
  const std::tm t = Tm(2024, 3, 7, 9, 5, 2);
  struct Case { const char* pattern; const char* out; } cases[] = {
      {"%yyyy-%mm-%dd_%hh-%ii-%ss", "2024-03-07_09-05-02"},
      {"%yyyy-%mm-%dd", "2024-03-07"},
      {"%yyyy-%dd-%mm", "2024-07-03"},
      {"%hh:%ii:%ss", "09:05:02"},
      {"%yy", "24"},
      {"%yyy", "24y"},          // %yy then a plain "y"
      {"%yyyyy", "2024y"},      // longest token first
      {"%yyyy%yy", "202424"},
      {"100% %x %", "100% %x %"},  // unknown or lone percent signs stay
      {"%%mm", "%03"},
      {"%MM %HH", "%MM %HH"},   // tokens are lower case only
      {"", ""},
      {"log_%dd.txt", "log_07.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(os::FormatDate(c.pattern, t), c.out) << c.pattern;
}

TEST(FormatDate, FieldEdges) {
  struct Case { std::tm tm; const char* out; } cases[] = {
      {Tm(1999, 12, 31, 23, 59, 59), "1999 99-12-31 23:59:59"},
      {Tm(2000, 1, 1, 0, 0, 0), "2000 00-01-01 00:00:00"},
      {Tm(2016, 12, 31, 23, 59, 60), "2016 16-12-31 23:59:60"},  // leap second
      {Tm(905, 6, 15, 12, 0, 0), "0905 05-06-15 12:00:00"},
      {Tm(12345, 1, 2, 3, 4, 5), "12345 45-01-02 03:04:05"},
  };
  for (const auto& c : cases) EXPECT_EQ(os::FormatDate("%yyyy %yy-%mm-%dd %hh:%ii:%ss", c.tm), c.out);
}

TEST(FormatLocalDate, UsesTheLocalTimeZone) {
  {
    TimeZone tz("UTC");
    EXPECT_EQ(os::FormatLocalDate("%yyyy-%mm-%dd_%hh-%ii-%ss", 0), "1970-01-01_00-00-00");
    EXPECT_EQ(os::FormatLocalDate("%yyyy-%mm-%dd_%hh-%ii-%ss", 1709802302), "2024-03-07_09-05-02");
  }
  {
    TimeZone tz("XYZ-2");  // two hours east of UTC
    EXPECT_EQ(os::FormatLocalDate("%yyyy-%mm-%dd_%hh-%ii-%ss", 1709802302), "2024-03-07_11-05-02");
    // 1709766000 is 10 h 5 min 2 s before 1709802302, which is 2024-03-06 23:00:00 UTC; two hours
    // east it is already 01:00 on the 7th.
    EXPECT_EQ(os::FormatLocalDate("%dd %hh", 1709766000), "07 01");  // date follows the zone too
  }
}

TEST(FormatLocalDate, NowHasTheShapeOfThePattern) {
  const std::string s = os::FormatLocalDateNow("%yyyy-%mm-%dd_%hh-%ii-%ss");
  ASSERT_EQ(s.size(), 19u) << s;
  // Positions 4, 7, 13 and 16 hold the dashes of the 19-character result and position 10 holds the
  // underscore, whatever the current time is.
  for (size_t i : {4u, 7u, 13u, 16u}) EXPECT_EQ(s[i], '-') << s;
  EXPECT_EQ(s[10], '_') << s;
}
