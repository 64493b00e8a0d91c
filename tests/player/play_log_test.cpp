// Play logs: the folder and file names of a pair, both line formats, when a
// new pair starts (new mix, render start and end, a new day) and when nothing
// is written at all.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/os/native_path.h"
#include "player/mix/new_mix.h"
#include "player/on_air/play_log.h"
#include "player/program/command_line.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_table.h"
#include "player_fixture.h"
#include "tests/support/pipe_watch.h"

namespace fs = std::filesystem;

namespace {

// LocalTime: seconds since the epoch of a local date and time.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Files: every file under `dir`, as paths relative to it.
std::set<std::string> Files(const fs::path& dir) {
  std::set<std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), dir).string());
  }
  return out;
}

class PlayLogTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    ResetPlayLogs();
    SetPlayLogFolder(os::SystemPath(folder_));
    SetPlayLogClock([this] { return now_; });
    PlayerCommandLine.clear();
    MixSettings.SavePlaylist = 1;
    RenderFileName.clear();
    now_ = LocalTime(2018, 12, 4, 20, 15, 3);
  }
  void TearDown() override {
    FlushPlayLogs();
    SetPlayLogClock({});
    SetPlayLogFolder("");
    ResetPlayLogs();
    RenderFlag = 0;
    RenderFileName.clear();
    PlayerTest::TearDown();
  }

  // PutSong: deck `deck` holds the song; the playlist has rows with the
  // given ids and start times.
  void PutSong(int deck, int32_t id, double bpm, std::string artist, std::string title) {
    auto lock = LockEngine();
    SongRecord& s = Decks[static_cast<size_t>(deck)];
    s = SongRecord{};
    s.id = id;
    s.bpm = bpm;
    s.artist = std::move(artist);
    s.title = std::move(title);
    s.path = "x";
  }
  void SetRows(const std::vector<std::pair<std::string, std::string>>& idAndStart) {
    ClearPlaylistRows();
    for (const auto& [id, start] : idAndStart) {
      PlaylistRow row{};
      row[kColId] = id;
      row[kColStartTime] = start;
      AppendPlaylistRow(row);
    }
  }

  fs::path Logs() const { return fs::path(folder_) / "playlists"; }
  std::string Read(const std::string& relative) {
    FlushPlayLogs();
    return ReadFile(Logs() / relative);
  }

  std::time_t now_ = 0;
};

TEST(PlayLogTexts, StartTextPaddingAndRenderPrefix) {
  const std::pair<const char*, const char*> starts[] = {
      {"000:00:00", "00:00"}, {"000:03:25", "03:25"},       {"000:10:00", "10:00"},
      {"001:02:05", "01:02:05"}, {"001:00:05", "01:05"},    {"000:00:07", "07"},
      {"002:00:00", "02:00"}};
  for (const auto& [start, text] : starts) EXPECT_EQ(PlayLogStartText(start), text) << start;

  const std::pair<const char*, const char*> pads[] = {
      {"42", "000042"}, {"128.00", "128.00"}, {"95.50", "095.50"}, {"1234567", "123456"}, {"", "000000"}};
  for (const auto& [in, out] : pads) EXPECT_EQ(PlayLogPadded(in), out) << in;

  EXPECT_EQ(PlayLogRenderPrefix("\\home\\me\\mixes\\mix_2018-12-04_20-15-00.mp3"), "mix_2018-12-04_20-15-00_");
  EXPECT_EQ(PlayLogRenderPrefix("\\a.b\\set.1.MP3"), "set.1_");
}

// A mix as the callers drive it: the new mix, the mix point, a jump (with a
// song that stands twice), then a render's own pair and the pair after it.
TEST_F(PlayLogTest, LinesOfAMixARenderAndTheMixAfterIt) {
  SetRows({{"42", "000:00:00"}, {"7", "000:03:25"}, {"1234567", "001:00:05"}, {"7", "001:10:00"}});
  PutSong(0, 42, 128, "SOME-ARTIST", "NIGHT DRIVE");
  LogPlayedSong(0, 1);  // new mix
  PutSong(1, 7, 95.5, "AC-DC", "BACK-IN BLACK");
  now_ += 205;
  LogPlayedSong(1, 0);  // mix point
  PutSong(1, 1234567, 1000, "ÉCOLE", "x");
  now_ += 60;
  LogPlayedSong(1, 0);  // jump

  const std::string day = "2018-12-04/";
  EXPECT_EQ(Read(day + "20-15-03.txt"),
            "20:15:03    ID 000042    128.00 BPM    SOME-ARTIST - NIGHT DRIVE\r\n"
            "20:18:28    ID 000007    095.50 BPM    AC-DC - BACK-IN BLACK\r\n"
            "20:19:28    ID 123456    1000.0 BPM    ÉCOLE - x\r\n");
  EXPECT_EQ(Read(day + "20-15-03_mixcloud.txt"),
            "some artist - night drive\t00:00\r\n"
            "ac dc - back in black\t03:25\r\n"
            "école - x\t01:05\r\n");

  // The render's pair is named after its file and starts again at row 0.
  RenderFileName = os::SystemPath(folder_) + "mixes\\mix_2018-12-04_20-20-00.mp3";
  RenderFlag = 1;
  now_ = LocalTime(2018, 12, 4, 20, 20, 5);
  LogPlayedSong(0, 1);
  now_ += 1;
  LogPlayedSong(1, 0);  // a mix point on the render thread
  RenderFlag = 0;
  RenderFileName.clear();
  now_ += 30;
  LogPlayedSong(0, 1);  // the playback mix after the render

  const std::string renderPair = day + "mix_2018-12-04_20-20-00_20-20-05";
  EXPECT_EQ(Read(renderPair + ".txt"),
            "20:20:05    ID 000042    128.00 BPM    SOME-ARTIST - NIGHT DRIVE\r\n"
            "20:20:06    ID 123456    1000.0 BPM    ÉCOLE - x\r\n");
  EXPECT_EQ(Read(renderPair + "_mixcloud.txt"), "some artist - night drive\t00:00\r\nécole - x\t01:05\r\n");
  EXPECT_EQ(Read(day + "20-20-36.txt"), "20:20:36    ID 000042    128.00 BPM    SOME-ARTIST - NIGHT DRIVE\r\n");
  EXPECT_EQ(Files(Logs()).size(), 6u);
}

// A song whose id is in no row takes row 0's start; a pair started again
// within the same second empties its files.
TEST_F(PlayLogTest, UnknownIdTakesRowZeroAndARestartedPairIsEmptied) {
  SetRows({{"1", "000:00:00"}, {"2", "000:04:00"}});
  PutSong(0, 99, 120, "A", "B");
  LogPlayedSong(0, 1);
  LogPlayedSong(0, 0);
  LogPlayedSong(0, 1);
  EXPECT_EQ(Read("2018-12-04/20-15-03_mixcloud.txt"), "a - b\t00:00\r\n");
  EXPECT_EQ(Read("2018-12-04/20-15-03.txt"), "20:15:03    ID 000099    120.00 BPM    A - B\r\n");
}

// The first line on a new date opens a pair in the new day's folder, with
// the new date's time; the old pair is left as it was.
TEST_F(PlayLogTest, ADayChangeStartsAPairInTheNewDaysFolder) {
  SetRows({{"1", "000:00:00"}, {"2", "000:03:00"}});
  PutSong(0, 1, 124, "A", "ONE");
  now_ = LocalTime(2018, 12, 31, 23, 59, 58);
  LogPlayedSong(0, 1);
  PutSong(1, 2, 124, "B", "TWO");
  now_ += 3;  // 00:00:01 on the next day
  LogPlayedSong(1, 0);
  EXPECT_EQ(Read("2018-12-31/23-59-58.txt"), "23:59:58    ID 000001    124.00 BPM    A - ONE\r\n");
  EXPECT_EQ(Read("2019-01-01/00-00-01.txt"), "00:00:01    ID 000002    124.00 BPM    B - TWO\r\n");
  EXPECT_EQ(Read("2019-01-01/00-00-01_mixcloud.txt"), "b - two\t03:00\r\n");
}

TEST_F(PlayLogTest, NothingWithSavePlaylistOffOrInATestMix) {
  SetRows({{"1", "000:00:00"}});
  PutSong(0, 1, 124, "A", "ONE");
  MixSettings.SavePlaylist = 0;
  LogPlayedSong(0, 1);
  MixSettings.SavePlaylist = 1;
  PlayerCommandLine = {"1", "-1", "bpm>1_AND_bpm<200"};
  LogPlayedSong(0, 1);
  PlayerCommandLine.clear();
  FlushPlayLogs();
  EXPECT_FALSE(fs::exists(Logs()));
  // Calls while logging was off did not start a pair: the first call with
  // logging on, though not a new mix, starts one.
  LogPlayedSong(0, 0);
  FlushPlayLogs();
  EXPECT_EQ(Files(Logs()), (std::set<std::string>{"2018-12-04/20-15-03.txt", "2018-12-04/20-15-03_mixcloud.txt"}));
}

// A play log replaced by a named pipe while the mix plays loses its lines and
// nothing more: the writer does not wait for a program to read the pipe, the
// track list goes on, and the writer's end at the closing, which first writes
// what is still queued, ends.
TEST_F(PlayLogTest, APipeInTheLogsPlaceIsNeverWaitedFor) {
  SetRows({{"1", "000:00:00"}, {"2", "000:03:00"}});
  PutSong(0, 1, 124, "A", "ONE");
  LogPlayedSong(0, 1);
  FlushPlayLogs();
  const fs::path log = Logs() / "2018-12-04" / "20-15-03.txt";
  ASSERT_TRUE(test_support::MakePipe(log));
  PutSong(1, 2, 124, "B", "TWO");
  now_ += 180;
  EXPECT_TRUE(test_support::EndsWithoutThePipe(log, [] {
    LogPlayedSong(1, 0);
    FlushPlayLogs();
  })) << "the writer waited on the pipe";
  EXPECT_EQ(Read("2018-12-04/20-15-03_mixcloud.txt"), "a - one\t00:00\r\nb - two\t03:00\r\n");
  EXPECT_TRUE(fs::is_fifo(log));

  EXPECT_TRUE(test_support::EndsWithoutThePipe(log, [&] {
    PlayLogWriter closing;
    closing.Push({PlayLogOp::Kind::kAppend, os::SystemPath(log.string()), "line\r\n"});
  })) << "the closing waited on the pipe";
}

// The new mix is one of the callers: its first song starts a pair.
TEST_F(PlayLogTest, ANewMixStartsAPairWithItsFirstSong) {
  AddSongs({TestSong{.id = 3, .artist = "FIRST", .title = "SONG", .bpm = 124}});
  MixSettings.MaxSongs = "1";
  StartNewMix();
  EXPECT_EQ(Read("2018-12-04/20-15-03.txt"), "20:15:03    ID 000003    124.00 BPM    FIRST - SONG\r\n");
  EXPECT_EQ(Read("2018-12-04/20-15-03_mixcloud.txt"), "first - song\t00:00\r\n");
}

}  // namespace
