// The start-up table check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "collection/music_table.h"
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
  AddSongs({SongSpec{.filename = "-"}, SongSpec{}});
  EXPECT_TRUE(IsTableEmpty(databasePath_, "music"));  // first row has no file name
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(databasePath_, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(db.Exec("DELETE FROM music WHERE filename=''"));
  }
  EXPECT_FALSE(IsTableEmpty(databasePath_, "music"));
}

}  // namespace
