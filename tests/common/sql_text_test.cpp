#include "common/sql_text.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

TEST(SqlQuote, Table) {
  struct Case { std::string in; bool trim; std::string out; } cases[] = {
      {"O'Neil", true, "O''Neil"},
      {"'", true, "''"},
      {"  a  ", true, "a"},
      {"  a  ", false, "  a  "},
      {"    ", true, ""},
      {"", true, ""},
      {"\ta\t", true, "\\ta\\t"},                    // only spaces are trimmed
      {"a\tb", false, "a\\tb"},
      {"\x1b", false, "\x1b"},                        // ESC passes unchanged
      {"\\'", false, "\\\\''"},
      {"say \"hi\"", false, "say \\\"hi\\\""},
      {"\a\b\t\n\v\f\r", false, "\\a\\b\\t\\n\\v\\f\\r"},
      {"\x01\x06\x0e\x1f", false, "\x01\x06\x0e\x1f"},  // other controls unchanged
      {"House\\a.mp3", true, "House\\\\a.mp3"},
      {"Beyoncé ' ü", true, "Beyoncé '' ü"},          // UTF-8 bytes untouched
      {"a\0b"s, false, "a\0b"s},
  };
  for (const auto& c : cases) EXPECT_EQ(SqlQuote(c.in, c.trim), c.out) << c.in;
}

TEST(EscapeSqlText, LeavesQuotesAndCommutesWithDoubling) {
  EXPECT_EQ(EscapeSqlText("it's"), "it's");
  EXPECT_EQ(EscapeSqlText(""), "");
  // The player escapes a whole clause whose values already have doubled quotes.
  const std::string value = "Rock 'n' \"Roll\"\\";
  std::string doubled;
  for (char c : value) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  EXPECT_EQ(EscapeSqlText("genre='" + doubled + "'"), "genre='" + SqlQuote(value, false) + "'");
}

TEST(UnescapeSqlText, InvertsTheBackslashStep) {
  const std::string texts[] = {
      "",
      "plain",
      "House\\a.mp3",
      "\\\\",
      "\\n",                                // backslash + letter n, not a line break
      "a\r\nb\r\nc",
      "\"quoted\"\t\a\b\v\f",
      "ends with \\",
      "\\\\\\\"",
      "O'Neil",
      "ü\\é",
  };
  for (const auto& t : texts) {
    const std::string stored = EscapeSqlText(t);
    EXPECT_EQ(UnescapeSqlText(stored), t) << t;
    // Shown and saved again: the same stored bytes.
    EXPECT_EQ(EscapeSqlText(UnescapeSqlText(stored)), stored) << stored;
  }
}

TEST(UnescapeSqlText, KeepsBackslashesItNeverWrote) {
  EXPECT_EQ(UnescapeSqlText("\\x"), "\\x");
  EXPECT_EQ(UnescapeSqlText("end\\"), "end\\");
  EXPECT_EQ(UnescapeSqlText("\\'"), "\\'");
  EXPECT_EQ(UnescapeSqlText("1.5\\r\\n2.5"), "1.5\r\n2.5");
}

TEST(StripRootPath, Table) {
  struct Case { const char* root; const char* path; const char* out; } cases[] = {
      {"C:\\Music\\", "C:\\Music\\House\\a.mp3", "House\\a.mp3"},
      {"c:\\music\\", "C:\\Music\\House\\a.mp3", "C:\\Music\\House\\a.mp3"},  // case-sensitive
      {"", "C:\\Music\\a.mp3", "C:\\Music\\a.mp3"},
      {"\\home\\me\\Music\\", "\\home\\me\\Music\\House\\a.mp3", "House\\a.mp3"},
      // The root "\" (an empty MusicPath) removes only the leading separator.
      {"\\", "\\home\\me\\Music\\a.mp3", "home\\me\\Music\\a.mp3"},
      // A root held again inside the path is kept there.
      {"\\m\\", "\\m\\x\\m\\y.mp3", "x\\m\\y.mp3"},
      // Not at the start: the path is not below the root.
      {"\\Music\\", "\\other\\Music\\a.mp3", "\\other\\Music\\a.mp3"},
      // A root without its trailing separator ends at a folder boundary only.
      {"\\home\\Music", "\\home\\Music\\a.mp3", "\\a.mp3"},
      {"\\home\\Music", "\\home\\Musicals\\a.mp3", "\\home\\Musicals\\a.mp3"},
      {"\\home\\Music\\", "\\home\\Music\\", ""},
      {"\\home\\Music\\", "\\home\\Mus", "\\home\\Mus"},
      // Runs of separators match as the files open, one as any other: a
      // configured root with a doubled separator holds the files the dialog
      // names with single ones, and the other way round.
      {"\\home\\me\\\\Music\\", "\\home\\me\\Music\\House\\a.mp3", "House\\a.mp3"},
      {"\\home\\me\\Music\\\\", "\\home\\me\\Music\\House\\a.mp3", "House\\a.mp3"},
      {"\\home\\me\\Music\\", "\\home\\\\me\\Music\\\\House\\\\a.mp3", "House\\\\a.mp3"},
      {"/home/me//Music/", "\\home\\me\\Music\\a.mp3", "a.mp3"},
      {"\\home\\me\\\\Music", "\\home\\me\\Music\\a.mp3", "\\a.mp3"},
      {"\\home\\me\\\\Music\\", "\\home\\me\\Musicals\\a.mp3", "\\home\\me\\Musicals\\a.mp3"},
      {"\\home\\me\\\\Music\\", "\\home\\meMusic\\a.mp3", "\\home\\meMusic\\a.mp3"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripRootPath(c.root, c.path), c.out) << c.root << " | " << c.path;
}

// The save path strips the root that the show path joins in front.
TEST(StripRootPath, InverseOfJoiningTheRoot) {
  for (const char* root : {"\\", "\\home\\me\\Music\\", "C:\\Music\\"})
    for (const char* rel : {"a.mp3", "House\\\\b.mp3", "x\\y\\z.flac"})
      EXPECT_EQ(StripRootPath(root, std::string(root) + rel), rel) << root << rel;
}
