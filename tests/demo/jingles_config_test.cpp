// The jingles table and the configuration file of a generated collection.
#include <gtest/gtest.h>


#include "common/config_file.h"
#include "common/time_text.h"
#include "demo_test_support.h"
#include "platform/os/files.h"

namespace {

// Five jingles are generated; the row count must match the generated list, and at least two rows
// are needed so that both a row with a continue point and one without can occur, as the last two
// checks require.
TEST(DemoJingles, RowsHoldEscapedPathsAndStoredContinuePoints) {
  const demo::DemoCollection c = demo_test::Generate("jingles", demo_test::ShortOptions(1, 5, true));
  const auto rows = demo_test::ReadRows(c.data_folder + "jingles.sqlite", "SELECT id, filename, continue FROM jingles ORDER BY id");
  ASSERT_EQ(rows.size(), c.jingles.size());
  ASSERT_GE(rows.size(), 2u);
  int with_continue = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.text[1]);
    // Ids run 1, 2, 3 in row order, with no gaps.
    EXPECT_EQ(r.text[0], std::to_string(i + 1));
    // Either directly below the root or one folder down, the separator doubled.
    EXPECT_TRUE(demo_test::IsStoredPath(r.text[1], 0, {".wav", ".mp3"}) ||
                demo_test::IsStoredPath(r.text[1], 1, {".wav", ".mp3"}));
    EXPECT_TRUE(os::IsFile(c.roots.jingles + r.text[1]));
    // The continue column is stored as text even when it is empty.
    EXPECT_EQ(r.type[2], "text");
    if (r.text[2].empty()) continue;
    ++with_continue;
    // A set continue point is stored in the dotted form and must parse to more than half a second.
    EXPECT_TRUE(demo_test::HasShape(r.text[2], "99.99.9999")) << r.text[2];
    EXPECT_GT(ParseTime(r.text[2]), 0.5);
  }
  EXPECT_GT(with_continue, 0);
  EXPECT_LT(with_continue, static_cast<int>(rows.size()));
}

TEST(DemoConfig, PointsEveryRootAtTheGeneratedFolders) {
  const demo::DemoCollection c = demo_test::Generate("config", demo_test::ShortOptions(1, 6, false));
  const auto text = os::ReadWholeFile(c.data_folder + "config.txt");
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->substr(0, 3), "\xEF\xBB\xBF");  // no byte-order mark
  // Every line ends with CR LF, the last one too.
  ASSERT_TRUE(text->ends_with("\r\n"));
  for (size_t i = 0; i < text->size(); ++i) {
    if ((*text)[i] == '\n') {
      EXPECT_EQ((*text)[i - 1], '\r') << i;
    }
  }

  // Resetting first means each root compared below comes from the file just read, not from what an
  // earlier test left in PathConfig.
  ResetPathConfig();
  ReadOrCreateConfig(c.data_folder + "config.txt");
  EXPECT_EQ(PathConfig.MusicPath, c.roots.music);
  EXPECT_EQ(PathConfig.SleevesPath, c.roots.sleeves);
  EXPECT_EQ(PathConfig.JinglesPath, c.roots.jingles);
  EXPECT_EQ(PathConfig.WwwPath, c.roots.www);
  // The roots must also be absolute backslash-form folders that end in a backslash and exist on
  // disk.
  for (const std::string& root : {c.roots.music, c.roots.sleeves, c.roots.jingles, c.roots.www}) {
    EXPECT_EQ(root.front(), '\\') << root;  // absolute, in the backslash form
    EXPECT_EQ(root.back(), '\\') << root;
    EXPECT_EQ(root.find('/'), std::string::npos) << root;
    EXPECT_TRUE(os::IsFolder(root)) << root;
  }
}

}  // namespace
