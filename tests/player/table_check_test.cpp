// The start-up table check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "collection/music_table.h"
#include "jingles/jingles_table.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "platform/os/sqlite_db.h"
#include "player/songs/song_database.h"
#include "player/songs/song_loading.h"
#include "player/program/table_check.h"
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

namespace {

using StartupDatabaseTest = PlayerTest;

// A database left by a writer that died inside a transaction: the file
// holds half-written pages and its journal the pages as they were. Made by
// copying both files while a transaction whose changes spilled is open.
TEST_F(StartupDatabaseTest, HotJournalIsRolledBack) {
  std::vector<TestSong> songs(300);
  for (TestSong& s : songs) s.title = std::string(400, 'o');
  AddSongs(songs);
  CloseSongDatabase();
  const std::string crashed = folder_ + "crashed.sqlite";
  {
    os::SqliteDb writer;
    ASSERT_TRUE(writer.Open(databasePath_, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(writer.Exec("PRAGMA journal_mode=DELETE"));
    ASSERT_TRUE(writer.Exec("PRAGMA cache_size=2"));
    ASSERT_TRUE(writer.Exec("BEGIN"));
    ASSERT_TRUE(writer.Exec("UPDATE music SET title=printf('%.*c', 400, 'x'), filename=''"));
    std::filesystem::copy_file(databasePath_, crashed);
    std::filesystem::copy_file(databasePath_ + "-journal", crashed + "-journal");
    ASSERT_TRUE(writer.Exec("ROLLBACK"));
  }
  {
    // The fault this guards against: a read-only connection cannot roll the
    // journal back, so it can read nothing.
    os::SqliteDb plain;
    ASSERT_TRUE(plain.Open(crashed, os::DbOpenMode::kReadOnly));
    os::SqliteStatement st;
    EXPECT_FALSE(st.Prepare(plain, "SELECT COUNT(*) FROM music") && st.Step() == os::StepResult::kRow);
  }
  EXPECT_EQ(CheckTable(crashed, "music"), TableState::kUsable);
  EXPECT_FALSE(std::filesystem::exists(crashed + "-journal"));
  ASSERT_TRUE(OpenSongDatabase(crashed));
  const SongRow row = QueryFirstSongRow("SELECT COUNT(*) FROM music WHERE title LIKE 'o%' AND filename <> ''");
  EXPECT_EQ(row.Integer(0), 300);
  // The player's connection still changes nothing.
  EXPECT_FALSE(QueryFirstSongRow("DELETE FROM music RETURNING id").found);
  EXPECT_EQ(QueryFirstSongRow("SELECT COUNT(*) FROM music").Integer(0), 300);
}

// A database that another program holds locked while it writes: the check
// waits for the lock (up to the busy time-out) and then reads it.
TEST_F(StartupDatabaseTest, LockHeldForAMomentIsWaitedFor) {
  AddSongs({TestSong{}});
  CloseSongDatabase();
  os::SqliteDb writer;
  ASSERT_TRUE(writer.Open(databasePath_, os::DbOpenMode::kReadWrite));
  ASSERT_TRUE(writer.Exec("BEGIN EXCLUSIVE"));
  ASSERT_TRUE(writer.Exec("UPDATE music SET artist='Saved'"));
  std::thread release([&writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    writer.Exec("COMMIT");
  });
  EXPECT_EQ(CheckTable(databasePath_, "music"), TableState::kUsable);
  release.join();
}

TEST_F(StartupDatabaseTest, DamagedFilesAreUnreadableNotEmpty) {
  const std::string noise = folder_ + "noise.sqlite";
  {
    std::ofstream out(noise, std::ios::binary);
    for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(i * 7919 % 251));
  }
  EXPECT_EQ(CheckTable(noise, "music"), TableState::kUnreadable);

  // A real database cut after its first pages: the header is good, the
  // table's pages are gone.
  std::vector<TestSong> songs(200);
  for (TestSong& s : songs) s.title = std::string(400, 'o');
  AddSongs(songs);
  CloseSongDatabase();
  const std::string cut = folder_ + "cut.sqlite";
  std::filesystem::copy_file(databasePath_, cut);
  std::filesystem::resize_file(cut, 4 * 4096);
  EXPECT_EQ(CheckTable(cut, "music"), TableState::kUnreadable);

  // The first row unusable, a later one usable: usable.
  AddSongs({TestSong{.filename = "-"}, TestSong{.filename = "-"}, TestSong{}});
  EXPECT_EQ(CheckTable(databasePath_, "music"), TableState::kUsable);
}

// The file shrinks under the open connection (another program truncates or
// rewrites it): queries fail or find nothing; nothing is read through a
// memory map that would fault on the missing pages.
TEST_F(StartupDatabaseTest, DatabaseShrunkUnderTheConnectionFailsItsQueries) {
  std::vector<TestSong> songs(300);
  for (TestSong& s : songs) s.title = std::string(400, 'o');
  auto ids = AddSongs(songs);
  ASSERT_TRUE(QueryFirstSongRow(SongQueryById(ids.back())).found);
  std::filesystem::resize_file(databasePath_, 3 * 4096);
  EXPECT_FALSE(QueryFirstSongRow(SongQueryById(ids.back())).found);
  std::filesystem::resize_file(databasePath_, 0);
  EXPECT_FALSE(QueryFirstSongRow(SongQueryById(ids.front())).found);
  EXPECT_FALSE(QueryFirstSongRow("SELECT COUNT(*) FROM music").found);
}

// The collection's BPM bounds come from numbers only: one text value would
// be the column's maximum and read as 0.
TEST_F(StartupDatabaseTest, BpmBoundsIgnoreTextValues) {
  AddSongs({TestSong{.bpm = 118}, TestSong{.bpm = 127}, TestSong{}});
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(databasePath_, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(db.Exec("UPDATE music SET bpm='fast' WHERE id=3"));
  }
  ReadDbBpmBounds();
  EXPECT_EQ(DbMinBpm, 118);
  EXPECT_EQ(DbMaxBpm, 127);
}

// The bounds are taken over the BPMs a song can play at: one song stored at
// a BPM beyond them would otherwise be a bound of every BPM window (and
// turns into no integer at all), and every random mix would end after its
// first song.
TEST_F(StartupDatabaseTest, BpmBoundsOnlyOverBpmsASongCanPlayAt) {
  const struct {
    const char* stored;
    int64_t min, max;
  } cases[] = {{"1e30", 118, 127},   {"9e999", 118, 127}, {"-9e999", 118, 127}, {"-5", 118, 127},
               {"0.25", 118, 127},   {"1000.4", 118, 127}, {"999.6", 118, 1000}, {"1", 1, 127}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    auto ids = AddSongs({TestSong{.bpm = 118}, TestSong{.bpm = 127}, TestSong{}});
    ExecOnSongDatabase("UPDATE music SET bpm=" + std::string(c.stored) + " WHERE id=" + std::to_string(ids[2]));
    ExecOnSongDatabase("DELETE FROM music WHERE id<" + std::to_string(ids[0]));
    ReadDbBpmBounds();
    EXPECT_EQ(DbMinBpm, c.min);
    EXPECT_EQ(DbMaxBpm, c.max);
  }
}

}  // namespace
