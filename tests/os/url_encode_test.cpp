/*
 * Checks that os::UrlEncode keeps only letters, digits and "-._~" and writes every other byte as
 * "%" and two uppercase hex digits, whatever its encoding.
 */
#include "platform/os/url_encode.h"

#include <gtest/gtest.h>

TEST(UrlEncode, UnreservedKeptEverythingElsePercentEncoded) {
  // A space becomes %20, not "+", and "+" itself is encoded.
  struct Case { std::string in; const char* out; } cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {"a b", "a%20b"},
      {"a+b", "a%2Bb"},
      {"Artist - Title (Remix)", "Artist%20-%20Title%20%28Remix%29"},
      {"x=1&y=2?#/", "x%3D1%26y%3D2%3F%23%2F"},
      {"%", "%25"},
      {"\\'\"", "%5C%27%22"},
      {"caf\xC3\xA9", "caf%C3%A9"},          // each UTF-8 byte
      {"\xE9", "%E9"},                       // a stray Latin-1 byte too
      {std::string("\0\r\n\x7F\xFF", 5), "%00%0D%0A%7F%FF"},
      {"!*'();:@$,[]", "%21%2A%27%28%29%3B%3A%40%24%2C%5B%5D"},
  };
  for (const auto& c : cases) EXPECT_EQ(os::UrlEncode(c.in), c.out) << testing::PrintToString(c.in);
}
