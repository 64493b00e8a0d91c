// Playlist rows and the playlist builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config_file.h"
#include "fake_audio.h"
#include "platform/os/sqlite_db.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_building.h"
#include "player/songs/playlist_rows.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_candidates.h"
#include "player/songs/song_database.h"
#include "player/songs/song_loading.h"
#include "player_fixture.h"

namespace {

TEST(FormatMinSec, Cases) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "00:00"},     {59.4, "00:59"},  {59.5, "01:00"},  {60.5, "01:00"},  {61.5, "01:02"},
      {205.4, "03:25"}, {3725, "02:05"},  {-3, "00:00"},    {-0.4, "00:00"},
  };
  // Seconds round to the even neighbour on halves (59.5 and 60.5 both give 01:00, 61.5 gives
  // 01:02), negatives give 00:00, and hours are dropped: 3725 s, which is 62:05, prints 02:05.
  for (const auto& [seconds, text] : cases) EXPECT_EQ(FormatMinSec(seconds), text) << seconds;
}

TEST(FormatStartTime, DaysThenClock) {
  EXPECT_EQ(FormatStartTime(0), "000:00:00");
  EXPECT_EQ(FormatStartTime(205), "000:03:25");
  EXPECT_EQ(FormatStartTime(385), "000:06:25");
  // The first field is the day count followed by two hour digits: 90061 s is 1 day, 1 h, 1 min, 1
  // s, giving "101:01:01".
  EXPECT_EQ(FormatStartTime(90061), "101:01:01");
}

TEST(FormatBpmColumn, PaddedToSix) {
  // Always six characters with two decimals; a BPM under 100 gets a leading zero.
  EXPECT_EQ(FormatBpmColumn(95.5), "095.50");
  EXPECT_EQ(FormatBpmColumn(128), "128.00");
  EXPECT_EQ(FormatBpmColumn(123.3), "123.30");
}

TEST(FormatPitchText, SignAndValue) {
  // The percent is first / second - 1: 124 / 126 gives -1.587 and prints " -1.59%", with a space
  // before the minus; 124 / 122 gives +1.64%.
  EXPECT_EQ(FormatPitchText(124, 126.0f), " -1.59%");
  EXPECT_EQ(FormatPitchText(124, 122.0f), "+1.64%");
  EXPECT_EQ(FormatPitchText(124.5, 124.5f), "+0.00%");
  // 123.30 in single precision lies above the double 123.3.
  EXPECT_EQ(FormatPitchText(123.3, 123.3f), " -0.00%");
  // Large values get thousands separators: 12400 / 1 - 1 is 12399, printed as 1,239,900.00
  // percent.
  EXPECT_EQ(FormatPitchText(12400, 1.0f), "+1,239,900.00%");
}

TEST(PlaylistRateStep, Cases) {
  // The new rate is rate × a / b: 44100 × 15 / 16 is 41343.75, which rounds to 41344.
  EXPECT_EQ(PlaylistRateStep(44100, 15, 16), 41344);
  EXPECT_EQ(PlaylistRateStep(44100, 16, 16), 44100);
  // Halves go to the even neighbour.
  EXPECT_EQ(PlaylistRateStep(44100, 1, 8), 5512);    // 5512.5
  EXPECT_EQ(PlaylistRateStep(44100, 3, 8), 16538);   // 16537.5
  // A section of no length gives no usable rate: the previous one stays.
  EXPECT_EQ(PlaylistRateStep(43000, 15, 0), 43000);
  EXPECT_EQ(PlaylistRateStep(43000, 0, 16), 43000);
  EXPECT_EQ(PlaylistRateStep(43000, -2, 16), 43000);
}

class AppendRowTest : public PlayerTest {};

// Row 0's Time is its full break end, while later rows subtract the intro end less the prefix:
// 205.4 gives 03:25, 206.2 - 26 gives 03:00, and 205.4 - 26 gives 02:59. Each start time is the
// sum of the Times before it: 0, 205, 385.
TEST_F(AppendRowTest, TimesStartTimesAndTexts) {
  TestSong a;
  a.breakend = 205.4;
  a.breakstart = 190;
  TestSong b;
  b.introprefix = 0;
  b.introend = 26;  // Time = breakend - (introend - introprefix)
  b.breakend = 206.2;
  b.breakstart = 190;
  b.bpm = 95.5;
  auto ids = AddSongs({a, b, a});
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 1, 1));
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[1]), 1, 1));
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[2]), 1, 1));
  EXPECT_EQ(ColumnTexts(kColStartTime), (std::vector<std::string>{"000:00:00", "000:03:25", "000:06:25"}));
  EXPECT_EQ(ColumnTexts(kColTime), (std::vector<std::string>{"03:25", "03:00", "02:59"}));
  EXPECT_EQ(ColumnTexts(kColNo), (std::vector<std::string>{"001", "002", "003"}));
  PlaylistRow r = PlaylistSnapshot().rows[1];
  EXPECT_EQ(r[kColSong], "ARTIST - TITLE");
  EXPECT_EQ(r[kColBpm], "095.50");
  // Pitch, sample rate and original BPM are "0" after a plain load; only BuildPlaylist fills them.
  EXPECT_EQ(r[kColPitch], "0");
  EXPECT_EQ(r[kColJingle], " ");
  EXPECT_EQ(r[kColIntroStart], "10");
  EXPECT_EQ(r[kColBreakEnd], "206.2");
  EXPECT_EQ(r[kColSamplerate], "0");
  EXPECT_EQ(r[kColOrigBpm], "0");
  EXPECT_EQ(r[kColIntroLoopRepeat], "0");
  EXPECT_EQ(r[kColId], std::to_string(ids[1]));
  EXPECT_EQ(r[kColShorten], "0");
}

TEST_F(AppendRowTest, SkipFollowsShorten) {
  TestSong s;
  s.skipstart = "01.00.0000";
  s.skipend = "01.30.0000";
  auto ids = AddSongs({s});
  for (int shorten : {0, 2}) {
    MixSettings.Shorten = shorten;
    ClearPlaylistRows();
    {
      // The row counter is reset under the engine lock along with the table, so the next load
      // lands on row 0 again.
      auto lock = LockEngine();
      PlaylistRowCount = 0;
    }
    ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 1, 1));
    // With Shorten 0 the 30 s skip (1:00 to 1:30) is stored and taken off the 216 s Time, giving
    // 03:06; with Shorten 2 the Time stays 03:36.
    EXPECT_EQ(PlaylistCell(0, kColShorten), shorten == 0 ? "30" : "0");
    EXPECT_EQ(PlaylistCell(0, kColTime), shorten == 0 ? "03:06" : "03:36");
  }
}

TEST_F(AppendRowTest, BreakLoopAddsRoundedLengthTimesRepeats) {
  TestSong s;
  s.breakloopstart = "03.20.0000";
  s.breakloopend = "03.22.6000";
  s.breaklooprepeat = 3;
  auto ids = AddSongs({s});
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 1, 1));
  // The 2.6 s loop is rounded to 3 s and repeated 3 times, adding 9 s to the 216 s break end.
  EXPECT_EQ(PlaylistCell(0, kColTime), FormatMinSec(216 + 9));
}

TEST_F(AppendRowTest, TheTableHoldsAtMost999Rows) {
  auto ids = AddSongs({TestSong{}});
  // 999 loads fill the table; the next load fails and both the table and the counter stay at 999.
  for (int i = 0; i < 999; ++i) ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 1, 1));
  EXPECT_FALSE(LoadSongRecord(0, SongQueryById(ids[0]), 1, 1));
  EXPECT_EQ(PlaylistTableRowCount(), 999);
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistRowCount, 999);
}

class BuildPlaylistTest : public PlayerTest {
 protected:
  // Puts `id` as row 0 the way a new mix does and builds.
  void Build(int64_t id, uint8_t stopOnFail = 1) {
    // Row 0 is loaded before building, the way a new mix puts it there.
    ASSERT_TRUE(LoadSongRecord(0, SongQueryById(id), 1, 1));
    BuildPlaylist(44100, 1, stopOnFail);
  }
};

TEST_F(BuildPlaylistTest, MaxSongsFiveGivesFiveRowsWithRealLastLength) {
  MixSettings.LastSongsToIgnore = 0;
  auto ids = AddSongs(SpreadSongs(4));
  MixSettings.MaxSongs = "5";
  for (int64_t id : ids) FakeAudio().lengths[PathConfig.MusicPath + "song" + std::to_string(id) + ".mp3"] = 250;
  Build(ids[0]);
  ASSERT_EQ(PlaylistTableRowCount(), 5);
  // 250 s of file less the intro end (26 s).
  EXPECT_EQ(PlaylistCell(4, kColTime), "03:44");
  // Rows other than the last use break end less intro end, 216 - 26 = 190 s.
  EXPECT_EQ(PlaylistCell(3, kColTime), "03:10");
}

TEST_F(BuildPlaylistTest, MaxSongsOneBuildsTheFullPlaylist) {
  MixSettings.LastSongsToIgnore = 0;
  auto ids = AddSongs(SpreadSongs(2));
  MixSettings.MaxSongs = "1";
  Build(ids[0]);
  // MaxSongs "1" fills the table to its 999-row limit.
  EXPECT_EQ(PlaylistTableRowCount(), 999);
  // The reserved row keeps its computed Time: no real-length step.
  EXPECT_EQ(PlaylistCell(998, kColTime), "03:10");
}

TEST_F(BuildPlaylistTest, RowZeroFixAndRatesWithTheOneBpmRule) {
  MixSettings.LastSongsToIgnore = 0;
  MixSettings.BpmRange = 3;
  TestSong first;
  first.bpm = 124;
  TestSong far;  // 2 BPM away, intro 15 s after a 16 s break
  far.bpm = 126;
  far.introstart = 10;
  far.introend = 25;
  {
    auto ids = AddSongs({first, far});
    MixSettings.MixSequence = std::to_string(ids[0]) + "," + std::to_string(ids[1]) + "," + std::to_string(ids[1]);
    Build(ids[0]);
  }
  ASSERT_EQ(PlaylistTableRowCount(), 3);
  // The far song's 15 s intro over the 16 s break gives 44100 × 15 / 16 = 41344, and the next row
  // steps again from there: 41344 × 15 / 16 = 38760.
  EXPECT_EQ(ColumnTexts(kColSamplerate), (std::vector<std::string>{"44100", "41344", "38760"}));
  EXPECT_EQ(ColumnTexts(kColPitch), (std::vector<std::string>{"+0.00%", " -1.59%", " -1.59%"}));
  EXPECT_EQ(ColumnTexts(kColOrigBpm), (std::vector<std::string>{"124.00", "124", "124"}));
  auto lock = LockEngine();
  // The mix BPM and current rate stay at row 0's values, since 126 is more than one BPM from 124.
  EXPECT_DOUBLE_EQ(MixBpm, 124);
  EXPECT_EQ(CurrentRate, 44100);
}

TEST_F(BuildPlaylistTest, SongWithinOneBpmBecomesTheMixBpm) {
  MixSettings.LastSongsToIgnore = 0;
  TestSong first;
  TestSong near;
  near.bpm = 124.5;
  near.introend = 25;
  auto ids = AddSongs({first, near});
  MixSettings.MixSequence = std::to_string(ids[0]) + "," + std::to_string(ids[1]);
  Build(ids[0]);
  ASSERT_EQ(PlaylistTableRowCount(), 2);
  // A song 0.5 BPM away keeps the 44100 rate and shows no pitch, but its own BPM goes into the
  // original BPM column.
  EXPECT_EQ(PlaylistCell(1, kColSamplerate), "44100");
  EXPECT_EQ(PlaylistCell(1, kColPitch), "+0.00%");
  EXPECT_EQ(PlaylistCell(1, kColOrigBpm), "124.5");
}

// The rate spans both sections with their loops, unrounded: a 16 s break
// with a 2.6 s loop repeated 3 times (23.8 s) before a 15 s intro with a 1 s
// loop repeated twice (17 s) gives 44100 x 17 / 23.8 = 31500 (the row Time
// rounds the loop to 3 s instead).
TEST_F(BuildPlaylistTest, RateCountsBothLoopsUnrounded) {
  MixSettings.LastSongsToIgnore = 0;
  TestSong first;
  first.breakloopstart = StoredTime(200);
  first.breakloopend = StoredTime(202.6);
  first.breaklooprepeat = 3;
  TestSong next;
  next.bpm = 126;
  next.introend = 25;
  next.introloopstart = StoredTime(10);
  next.introloopend = StoredTime(11);
  next.introlooprepeat = 2;
  auto ids = AddSongs({first, next});
  MixSettings.MixSequence = std::to_string(ids[0]) + "," + std::to_string(ids[1]);
  Build(ids[0]);
  ASSERT_EQ(PlaylistTableRowCount(), 2);
  EXPECT_EQ(PlaylistCell(1, kColSamplerate), "31500");
  // A loop with a repeat of 0 adds nothing to its section.
  MixSettings.MixSequence.clear();
  TestSong unrepeated = next;
  unrepeated.introlooprepeat = 0;
  TestSong plain;
  auto more = AddSongs({plain, unrepeated});
  ClearPlaylistRows();
  {
    // The rows, the id list and its index are reset under the lock before the second build, so it
    // starts from the new songs alone.
    auto lock = LockEngine();
    PlaylistRowCount = 0;
    IdList.clear();
    IdListIndex = 2;
  }
  MixSettings.MixSequence = std::to_string(more[0]) + "," + std::to_string(more[1]);
  Build(more[0]);
  ASSERT_EQ(PlaylistTableRowCount(), 2);
  // The repeat of 0 leaves the 15 s intro unchanged against the plain song's 16 s break.
  EXPECT_EQ(PlaylistCell(1, kColSamplerate), "41344");  // 44100 x 15 / 16
}

TEST_F(BuildPlaylistTest, ZeroLengthBreakKeepsThePreviousRate) {
  MixSettings.LastSongsToIgnore = 0;
  TestSong first;
  first.breakstart = first.breakend = 200;
  TestSong next;
  next.bpm = 127;
  auto ids = AddSongs({first, next});
  MixSettings.MixSequence = std::to_string(ids[0]) + "," + std::to_string(ids[1]);
  Build(ids[0]);
  // A zero-length break gives PlaylistRateStep a length of 0, so row 1 keeps the 44100 rate.
  EXPECT_EQ(PlaylistCell(1, kColSamplerate), "44100");
}

TEST_F(BuildPlaylistTest, JingleEveryThirdRowWithoutVocals) {
  MixSettings.LastSongsToIgnore = 0;
  MixSettings.MaxSongs = "12";
  MixSettings.JingleInterval = 1;
  JingleIds = {41, 42};
  JingleCount = 2;
  JinglesOnFlag = 1;
  auto ids = AddSongs(SpreadSongs(2));
  Build(ids[0]);
  std::vector<std::string> no = ColumnTexts(kColNo);
  ASSERT_EQ(no.size(), 12u);
  for (size_t row = 0; row < no.size(); ++row) {
    // With an interval of 1 and two jingles, rows 3, 6 and 9 carry one of the jingle ids, and
    // their number gains a " #" mark, e.g. "004 #".
    const bool jingle = row == 3 || row == 6 || row == 9;
    EXPECT_EQ(no[row].size() > 3, jingle) << row << " " << no[row];
    std::string id = PlaylistCell(static_cast<int64_t>(row), kColJingle);
    EXPECT_TRUE(jingle ? (id == "41" || id == "42") : id == " ") << row;
  }
  EXPECT_EQ(no[3], "004 #");
}

TEST_F(BuildPlaylistTest, VocalBreakDefersTheJingle) {
  MixSettings.LastSongsToIgnore = 0;
  MixSettings.JingleInterval = 1;
  JingleIds = {7};
  JingleCount = 1;
  JinglesOnFlag = 1;
  TestSong plain;
  TestSong vocal;
  vocal.breakvocal = 1;
  vocal.introvocal = 0;
  auto ids = AddSongs({plain, vocal});
  auto s = [&](int i) { return std::to_string(ids[static_cast<size_t>(i)]); };
  // Rows 0..5: plain, plain, plain, vocal, plain, plain.
  MixSettings.MixSequence = s(0) + "," + s(0) + "," + s(0) + "," + s(1) + "," + s(0) + "," + s(0);
  Build(ids[0]);
  // Row 3 has a vocal break, so the jingle that would have gone there moves to row 4.
  EXPECT_EQ(ColumnTexts(kColJingle), (std::vector<std::string>{" ", " ", " ", " ", "7", " "}));
}

TEST_F(BuildPlaylistTest, ThePicksReadOneStateOfTheCollectionAndLeaveNoLockBehind) {
  // The collection editor deletes the songs while the playlist is built: its
  // write waits until every pick is done, so no pick meets a collection that
  // changed under it, and goes through at once afterwards.
  enum class Picks { kCandidateTable, kQueryTexts, kIdList };
  for (const Picks picks : {Picks::kCandidateTable, Picks::kQueryTexts, Picks::kIdList}) {
    SCOPED_TRACE(static_cast<int>(picks));
    MixSettings.LastSongsToIgnore = 0;
    const std::vector<int64_t> ids = AddSongs(SpreadSongs(6));
    MixSettings.MixSequence.clear();
    if (picks == Picks::kIdList) {
      // 40 ids cycling through the six songs, with the trailing comma removed after the loop.
      for (int i = 0; i < 40; ++i) MixSettings.MixSequence += std::to_string(ids[static_cast<size_t>(i % 6)]) + ",";
      MixSettings.MixSequence.pop_back();
    }
    if (picks == Picks::kCandidateTable) {
      StartSongCandidates();
    } else {
      ResetSongCandidates();
    }
    os::SqliteDb writer;
    ASSERT_TRUE(writer.Open(databasePath_, os::DbOpenMode::kReadWrite));
    // A busy timeout of 0 makes the delete fail at once instead of waiting for the build's read to
    // end.
    ASSERT_TRUE(writer.Exec("PRAGMA busy_timeout=0"));
    const std::string deleteOthers = "DELETE FROM music WHERE id <> " + std::to_string(ids[0]);
    ASSERT_TRUE(LoadSongRecordById(0, ids[0], 1, 1));
    int statements = 0;
    bool tried = false, deleted = false;
    // The delete is tried on the 10th traced statement, during the build, and is expected to fail.
    SetSongQueryTrace([&](std::string_view) {
      if (++statements != 10) return;
      tried = true;
      deleted = writer.Exec(deleteOthers);
    });
    BuildPlaylist(44100, 1, 1);
    SetSongQueryTrace({});
    EXPECT_TRUE(tried);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(PlaylistTableRowCount(), picks == Picks::kIdList ? 40 : 999);
    // Succeeding right after the build shows the build left no read open on the collection.
    EXPECT_TRUE(writer.Exec(deleteOthers));
    ClearPlaylistRows();
    auto lock = LockEngine();
    PlaylistRowCount = 0;
  }
}

}  // namespace
