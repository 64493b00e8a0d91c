#include "common/text_replace.h"

#include <gtest/gtest.h>

#include <string>

// The marker lists store "\n" and "\r" as two characters each; the label
// rules erase and rename words. A replacement that contains its own pattern
// must not be matched again, and overlapping matches count from the left.
TEST(ReplaceAll, Table) {
  struct Case { std::string in, from, to, out; } cases[] = {
      {"1.5\\n2.5\\r3", "\\n", "\r", "1.5\r2.5\\r3"},
      {"a\\n\\n", "\\n", "\r", "a\r\r"},
      {"aaa", "a", "aa", "aaaaaa"},            // the inserted text is not scanned again
      {"aaa", "aa", "X", "Xa"},                // overlapping: leftmost first
      {"abab", "ab", "", ""},
      {"Intro loop begin", " begin", "", "Intro loop"},
      {"Break continue", "continue", "Cont.", "Break Cont."},
      {"abc", "abcd", "X", "abc"},             // pattern longer than the text
      {"", "x", "y", ""},
  };
  for (Case& c : cases) {
    std::string s = c.in;
    ReplaceAll(s, c.from, c.to);
    EXPECT_EQ(s, c.out) << c.in << " / " << c.from;
  }
}
