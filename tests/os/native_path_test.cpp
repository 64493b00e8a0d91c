/*
 * NativePath turns every run of slashes or backslashes into a single '/', keeping a trailing
 * separator and an empty string as they are. SystemPath gives the backslash form, and the two
 * convert back and forth without loss, spaces and non-ASCII letters included.
 */
#include "platform/os/native_path.h"

#include <gtest/gtest.h>

TEST(NativePath, CollapsesEveryRunOfSeparators) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"\\home\\me\\Music\\\\House\\\\a.mp3", "/home/me/Music/House/a.mp3"},
      {"/home/me//x/", "/home/me/x/"},
      {"\\/\\a", "/a"},
      {"plain.txt", "plain.txt"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(os::NativePath(c.in), c.out) << c.in;
}

TEST(SystemPath, RoundTripsThroughNativePath) {
  EXPECT_EQ(os::SystemPath("/home/me/Music/"), "\\home\\me\\Music\\");
  EXPECT_EQ(os::NativePath(os::SystemPath("/opt/o rv/ü.wav")), "/opt/o rv/ü.wav");
}
