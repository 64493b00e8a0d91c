// The player's song connection: the statements it keeps compiled read what
// the query texts read, across reconnects, and its read transaction holds one
// state of the collection only while it lives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "collection/music_table.h"
#include "platform/os/sqlite_db.h"
#include "player/songs/song_database.h"
#include "player_fixture.h"

namespace {

class SongDatabaseTest : public PlayerTest {
 protected:
  // A writer connection such as the collection editor holds, which gives up
  // at once instead of waiting for a lock.
  os::SqliteDb Writer(const std::string& path) {
    os::SqliteDb db;
    EXPECT_TRUE(db.Open(path, os::DbOpenMode::kReadWrite));
    EXPECT_TRUE(db.Exec("PRAGMA busy_timeout=0"));
    return db;
  }
  std::string Delete(int64_t id) { return "DELETE FROM music WHERE id=" + std::to_string(id); }
};

// Every column of the row as a statement of its own reads it: text, integer
// and number, each converted by SQLite.
SongRow RowAsSqliteReadsIt(const std::string& path, int64_t id) {
  os::SqliteDb db;
  EXPECT_TRUE(db.Open(path, os::DbOpenMode::kReadOnly));
  os::SqliteStatement st;
  EXPECT_TRUE(st.Prepare(db, "SELECT * FROM music WHERE id=" + std::to_string(id)));
  SongRow row;
  if (st.Step() != os::StepResult::kRow) return row;
  row.found = true;
  for (int i = 0; i < st.ColumnCount(); ++i) {
    SongColumn c;
    c.text = st.ColumnText(i);
    c.integer = st.ColumnInt64(i);
    c.number = st.ColumnDouble(i);
    row.columns.push_back(c);
  }
  return row;
}

void ExpectSameRow(const SongRow& got, const SongRow& want, const std::string& what) {
  EXPECT_EQ(got.found, want.found) << what;
  ASSERT_EQ(got.columns.size(), want.columns.size()) << what;
  for (size_t i = 0; i < want.columns.size(); ++i) {
    EXPECT_EQ(got.columns[i].text, want.columns[i].text) << what << ", column " << i;
    EXPECT_EQ(got.columns[i].integer, want.columns[i].integer) << what << ", column " << i;
    EXPECT_EQ(got.columns[i].number, want.columns[i].number) << what << ", column " << i;
  }
}

TEST_F(SongDatabaseTest, TheRowByIdReadsEveryStorageClassAsSqliteConvertsIt) {
  // Values of every storage class in columns of every affinity: integers at
  // both ends of their range, reals, texts that start like numbers, a blob
  // and NULL.
  const std::vector<std::string> rows = {
      "year = 9223372036854775807, bpm = 124.5, artist = '12abc', title = ' 7 ', label = NULL, "
      "breakbeatlist = 42, sleeve = x'00ff', introfade = -5",
      "year = -9223372036854775808, bpm = 9007199254740993, artist = 1.5, breakbeatlist = 2.5, "
      "introloopstart = '00.01.5000', introlooprepeat = '3', catno = ''",
      "year = 'n/a', bpm = '1e300', genre = x'', breakmute = -0.0, country = 'NL', introbass = 1e3",
  };
  std::vector<int64_t> ids = AddSongs(std::vector<TestSong>(rows.size()));
  {
    os::SqliteDb writer = Writer(databasePath_);
    for (size_t i = 0; i < rows.size(); ++i) {
      ASSERT_TRUE(writer.Exec("UPDATE music SET " + rows[i] + " WHERE id=" + std::to_string(ids[i])));
    }
  }
  ids.push_back(ids.back() + 100);  // no such row
  for (const int64_t id : ids) {
    const SongRow want = RowAsSqliteReadsIt(databasePath_, id);
    ExpectSameRow(QuerySongRowById(id), want, "kept statement, id " + std::to_string(id));
    ExpectSameRow(QueryFirstSongRow(SongQueryById(id)), want, "query text, id " + std::to_string(id));
  }
  EXPECT_EQ(QuerySongRowById(ids[0]).columns.size(), static_cast<size_t>(kMusicColumnCount));
}

TEST_F(SongDatabaseTest, AReconnectIsSeenAtTheNextRead) {
  // Two collections with the same id for different songs.
  const std::vector<int64_t> ids = AddSongs({TestSong{.artist = "First"}});
  const std::string other = folder_ + "other.sqlite";
  ASSERT_TRUE(CreateMusicDatabase(other));
  ASSERT_TRUE(Writer(other).Exec("INSERT INTO music (id, artist, bpm, filename) VALUES (" + std::to_string(ids[0]) +
                                 ", 'Second', '131.5', 'x.mp3')"));

  ASSERT_EQ(QuerySongRowById(ids[0]).Text(1), "First");
  ASSERT_TRUE(SongBoundsAsReal("1", "2").has_value());
  const SongDataStamp first = CurrentSongDataStamp();

  ASSERT_TRUE(OpenSongDatabase(other));
  EXPECT_EQ(QuerySongRowById(ids[0]).Text(1), "Second");
  EXPECT_NE(CurrentSongDataStamp(), first);

  CloseSongDatabase();
  EXPECT_FALSE(QuerySongRowById(ids[0]).found);
  EXPECT_FALSE(SongBoundsAsReal("1", "2").has_value());
  EXPECT_EQ(CurrentSongDataStamp().version, -1);

  ASSERT_TRUE(OpenSongDatabase(databasePath_));
  EXPECT_EQ(QuerySongRowById(ids[0]).Text(1), "First");
  const std::optional<SongBounds> bounds = SongBoundsAsReal("122.5", " 126x");
  ASSERT_TRUE(bounds.has_value());
  EXPECT_EQ(bounds->low, 122.5);
  EXPECT_EQ(bounds->high, 126);
}

TEST_F(SongDatabaseTest, AReadTransactionHoldsOneStateUntilItEnds) {
  const std::vector<int64_t> ids = AddSongs({TestSong{}, TestSong{}});
  os::SqliteDb writer = Writer(databasePath_);
  const SongDataStamp before = CurrentSongDataStamp();
  {
    const SongReadTransaction reading;
    EXPECT_FALSE(writer.Exec(Delete(ids[1])));
    {
      const SongReadTransaction inner;  // does not nest, and ends nothing
    }
    EXPECT_FALSE(writer.Exec(Delete(ids[1])));
    EXPECT_TRUE(QuerySongRowById(ids[1]).found);
    EXPECT_EQ(CurrentSongDataStamp(), before);
  }
  // Nothing is left open: the write goes through at once and is seen.
  EXPECT_TRUE(writer.Exec(Delete(ids[1])));
  EXPECT_FALSE(QuerySongRowById(ids[1]).found);
  EXPECT_NE(CurrentSongDataStamp(), before);
}

TEST_F(SongDatabaseTest, AReconnectEndsTheReadTransactionAndOnlyThatOne) {
  const std::vector<int64_t> ids = AddSongs({TestSong{}, TestSong{}, TestSong{}});
  os::SqliteDb writer = Writer(databasePath_);
  std::optional<SongReadTransaction> reading;
  reading.emplace();
  ASSERT_FALSE(writer.Exec(Delete(ids[0])));

  // Closing the connection ended the transaction it held.
  ASSERT_TRUE(OpenSongDatabase(databasePath_));
  EXPECT_TRUE(writer.Exec(Delete(ids[0])));
  EXPECT_FALSE(QuerySongRowById(ids[0]).found);

  // One begun on the new connection is not ended by the old one's end.
  std::optional<SongReadTransaction> again;
  again.emplace();
  EXPECT_FALSE(writer.Exec(Delete(ids[1])));
  reading.reset();
  EXPECT_FALSE(writer.Exec(Delete(ids[1])));
  EXPECT_TRUE(QuerySongRowById(ids[1]).found);
  again.reset();
  EXPECT_TRUE(writer.Exec(Delete(ids[1])));
  EXPECT_FALSE(QuerySongRowById(ids[1]).found);
}

}  // namespace
