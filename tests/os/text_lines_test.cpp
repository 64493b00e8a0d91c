/*
 * Checks that os::SplitLines ends a line at CR LF, LF or a lone CR, trims nothing, passes any byte
 * through, and adds no empty line after a final ending. It also checks that a leading UTF-8 byte
 * order mark is reported and, on request, stripped. ReadTextLines is checked on a real file and on
 * a missing one. Each test runs a table of cases and prints the input with any failure.
 */
#include "platform/os/text_lines.h"

#include <gtest/gtest.h>

#include <fstream>

#include "test_folder.h"

using Lines = std::vector<std::string>;

TEST(SplitLines, EndingsAndLastLine) {
  // Traced example: in "a\r\r\nb" the first CR ends "a", then CR LF ends an empty line, giving
  // {"a","","b"}; likewise "a\n\n" gives two lines, not three.
  struct Case { std::string in; Lines out; } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\n", {"a"}},
      {"a\r", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\n\n", {"a", ""}},
      {"\r\n", {""}},
      {"\n\r", {"", ""}},              // LF then CR: two endings, not one pair
      {"a\r\r\nb", {"a", "", "b"}},    // CR, then CR LF
      {"\r\n\r\n", {"", ""}},
      {" x \t", {" x \t"}},            // nothing is trimmed
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      {"caf\xC3\xA9\r\n\xE9", {"caf\xC3\xA9", "\xE9"}},  // bytes pass unchecked
  };
  for (const auto& c : cases) {
    const auto got = os::SplitLines(c.in, os::ByteOrderMark::kStrip);
    EXPECT_EQ(got.lines, c.out) << testing::PrintToString(c.in);
    // No input here starts with the mark, so had_bom must stay false even though kStrip is asked
    // for.
    EXPECT_FALSE(got.had_bom);
  }
}

TEST(SplitLines, ByteOrderMarkReportedAndStrippedOnRequest) {
  const std::string bom = "\xEF\xBB\xBF";
  // had_bom is true only for all three mark bytes at offset 0; with kKeep the mark stays at the
  // front of the first line.
  struct Case { std::string in; os::ByteOrderMark mode; bool had; Lines out; } cases[] = {
      {bom + "a\r\nb", os::ByteOrderMark::kStrip, true, {"a", "b"}},
      {bom + "a\r\nb", os::ByteOrderMark::kKeep, true, {bom + "a", "b"}},
      {bom, os::ByteOrderMark::kStrip, true, {}},
      {bom + "\r\n", os::ByteOrderMark::kStrip, true, {""}},
      {"\xEF\xBB", os::ByteOrderMark::kStrip, false, {"\xEF\xBB"}},       // incomplete mark
      {"a" + bom, os::ByteOrderMark::kStrip, false, {"a" + bom}},         // only at the start
  };
  for (const auto& c : cases) {
    const auto got = os::SplitLines(c.in, c.mode);
    EXPECT_EQ(got.had_bom, c.had) << testing::PrintToString(c.in);
    EXPECT_EQ(got.lines, c.out) << testing::PrintToString(c.in);
  }
}

TEST(ReadTextLines, ReadsAFileAndReportsAMissingOne) {
  const std::string dir = TestFolder();
  // Binary mode writes the CR LF endings as they are, so the reader itself must handle them.
  std::ofstream(dir + "c.txt", std::ios::binary) << "\xEF\xBB\xBF" "MusicPath: /m\r\n#x\r\n";
  auto got = os::ReadTextLines(dir + "c.txt", os::ByteOrderMark::kStrip);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->had_bom);
  EXPECT_EQ(got->lines, (Lines{"MusicPath: /m", "#x"}));
  // A missing file gives a result that tests false, not an empty list of lines.
  EXPECT_FALSE(os::ReadTextLines(dir + "missing.txt", os::ByteOrderMark::kStrip));
}
