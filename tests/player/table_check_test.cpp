// The start-up table check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <algorithm>
#include <vector>

#include "collection/music_table.h"
#include "jingles/jingles_table.h"
#include "player/player_startup.h"
#include "player/player_state.h"
#include "platform/os/sqlite_db.h"
#include "player/table_check.h"
#include "player_fixture.h"

namespace {

using TableCheckTest = PlayerTest;

TEST_F(TableCheckTest, Cases) {
  const std::string missing = folder_ + "none.sqlite";
  EXPECT_TRUE(IsTableEmpty(missing, "music"));
  EXPECT_FALSE(std::filesystem::exists(missing));  // never created

  const std::string plain = folder_ + "plain.sqlite";
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(plain, os::DbOpenMode::kCreate));
    ASSERT_TRUE(db.Exec("CREATE TABLE other (x)"));
  }
  EXPECT_TRUE(IsTableEmpty(plain, "music"));  // no such table

  AddSongs({});
  EXPECT_TRUE(IsTableEmpty(databasePath_, "music"));  // no rows
  AddSongs({TestSong{.filename = "-"}});
  EXPECT_TRUE(IsTableEmpty(databasePath_, "music"));  // the only row has no file name
  AddSongs({TestSong{}});
  EXPECT_FALSE(IsTableEmpty(databasePath_, "music"));  // the first row has none, the second does
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(databasePath_, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(db.Exec("DELETE FROM music WHERE filename=''"));
  }
  EXPECT_FALSE(IsTableEmpty(databasePath_, "music"));
}

TEST_F(TableCheckTest, CollectionBpmBoundsRoundHalfToEven) {
  AddSongs({TestSong{.bpm = 90.5}, TestSong{.bpm = 120}, TestSong{.bpm = 130.7}});
  EXPECT_EQ(DbMinBpm, 90);
  EXPECT_EQ(DbMaxBpm, 131);
  AddSongs({TestSong{.bpm = 91.5}});
  EXPECT_EQ(DbMinBpm, 90);  // the table now also holds 91.5, the minimum stays 90.5
}

TEST_F(TableCheckTest, JingleIdsAllInRandomOrder) {
  const std::string path = folder_ + "jingles.sqlite";
  ASSERT_TRUE(CreateJinglesDatabase(path));
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(path, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(db.Exec("BEGIN"));
    for (int i = 0; i < 255; ++i) {
      ASSERT_TRUE(db.Exec("INSERT INTO jingles (filename, continue) VALUES ('j.wav', '')"));
    }
    ASSERT_TRUE(db.Exec("COMMIT"));
  }
  ReadJingleIds(path);
  EXPECT_EQ(JingleCount, 255);
  ASSERT_EQ(JingleIds.size(), 255u);
  std::vector<int64_t> sorted = JingleIds;
  std::sort(sorted.begin(), sorted.end());
  for (int64_t i = 0; i < 255; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i + 1);
  EXPECT_NE(sorted, JingleIds);

  const std::string empty = folder_ + "empty.sqlite";
  ASSERT_TRUE(CreateJinglesDatabase(empty));
  ReadJingleIds(empty);
  EXPECT_EQ(JingleCount, 0);
  EXPECT_EQ(JingleIds.size(), 1u);  // one spare entry
}

}  // namespace
