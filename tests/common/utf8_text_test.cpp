#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// Texts from the song table reach files that other programs parse: every
// ill-formed sequence and every noncharacter becomes U+FFFD, one for each
// maximal part of a sequence, and nothing else changes.
TEST(WithValidUtf8, Table) {
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"ASCII", "Daft Punk - One More Time", "Daft Punk - One More Time"},
      {"two, three and four bytes", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
      {"Latin-1 byte", "caf\xE9", "caf" + R},
      {"Latin-1 byte before ASCII", "caf\xE9s", "caf" + R + "s"},
      {"stray continuation bytes", "a\x80\xBF" "b", "a" + R + R + "b"},
      {"C0 and C1 leads are overlong", "\xC0\xAF\xC1\xBF", R + R + R + R},
      {"overlong three bytes", "\xE0\x80\xAF", R + R + R},
      {"surrogate", "\xED\xA0\x80", R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"F5 lead", "\xF5\x80", R + R},
      {"cut short, then ASCII", "\xE2\x82" "A", R + "A"},
      {"cut short at the end", "A\xF0\x9F\x8E", "A" + R},
      {"U+FFFE", "a\xEF\xBF\xBE" "b", "a" + R + "b"},
      {"U+FFFF", "\xEF\xBF\xBF", R},
      {"U+FDD0 and U+FDEF", "\xEF\xB7\x90\xEF\xB7\xAF", R + R},
      {"U+FDCF and U+FDF0 are characters", "\xEF\xB7\x8F\xEF\xB7\xB0", "\xEF\xB7\x8F\xEF\xB7\xB0"},
      {"U+1FFFE and U+10FFFF", "\xF0\x9F\xBF\xBE\xF4\x8F\xBF\xBF", R + R},
      {"U+FFFD itself", R, R},
      {"control characters stay", "a\r\n\tb", "a\r\n\tb"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithValidUtf8(c.in), c.out) << c.what;
}
