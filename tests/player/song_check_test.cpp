// Songs that cannot play are skipped before they reach a deck, and values
// beyond the editor's ranges are brought back into them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/app_folder.h"
#include "common/config_file.h"
#include "fake_audio.h"
#include "platform/os/native_path.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/next_song.h"
#include "player/songs/skipped_songs.h"
#include "player/songs/song_check.h"
#include "player/songs/song_loading.h"
#include "player_fixture.h"
#include "tests/support/hostile_times.h"

namespace {

// Copies the deck under the engine lock, so a test reads one consistent record and not fields that
// another thread changes in between.
SongRecord Deck(int d) {
  auto lock = LockEngine();
  return Decks[static_cast<size_t>(d)];
}

class SongCheckTest : public PlayerTest {
 protected:
  // Gives the music folder path with backslashes, the same form of key that the fake audio layer's
  // length table uses.
  std::string PathOf(const std::string& name) { return ToBackslashes(PathConfig.MusicPath + name); }
};

// One stored row for the load check: `song` edits the default test song before it is stored, and
// `reason` is the exact skip text that LoadSong must report.
struct HostileRow {
  const char* name;
  std::function<void(TestSong&)> song;
  const char* update;  // run on row 1 after it is stored; "" for none
  const char* reason;  // "" when the song plays
};

class HostileRowTest : public SongCheckTest, public ::testing::WithParamInterface<HostileRow> {};

// Stores one song as id 1, makes it hostile, loads it into deck 1 and checks the outcome, the
// reason and what the deck holds. A skip must leave no open stream.
TEST_P(HostileRowTest, LoadsOrIsSkippedWithItsReason) {
  const HostileRow& c = GetParam();
  TestSong s;
  s.filename = "s.mp3";
  c.song(s);
  AddSongs({s});
  // The row names a folder and no file is made for it, so a directory sits where the song file
  // should be.
  if (s.filename == "folder") std::filesystem::create_directory(musicDir_ + "folder");
  if (s.filename == "pipe") {
    // A named pipe in place of the file, which the regular-file check must refuse before any
    // stream is opened on it.
    ASSERT_EQ(::mkfifo((musicDir_ + "pipe").c_str(), 0600), 0);
  }
  // Some values can only be set by SQL after storing, such as an empty marker, a negative time or
  // a blob file name.
  if (std::string(c.update).size() > 0) ExecOnSongDatabase(std::string("UPDATE music SET ") + c.update + " WHERE id=1");
  // 100 seconds is shorter than the default break markers near 200 seconds, so only short.mp3 ends
  // before its own markers.
  FakeAudio().lengths[PathOf("short.mp3")] = 100;
  const SongLoad load = LoadSong(1, SongQueryById(1), 0, 1);
  EXPECT_EQ(load.reason, c.reason);
  // An empty reason, whose first byte is zero, means the song must load; any other reason means it
  // must be skipped.
  EXPECT_EQ(load.outcome, *c.reason == 0 ? LoadOutcome::kLoaded : LoadOutcome::kSkipped);
  // A skipped song leaves the deck without a path, so nothing can be played from it.
  EXPECT_EQ(Deck(1).path.empty(), *c.reason != 0);
  // The deck keeps the id even on a skip, so a skip still shows which song was passed over.
  EXPECT_EQ(Deck(1).id, 1);
  if (*c.reason != 0) {
    EXPECT_TRUE(LiveFakeStreams().empty()) << "a stream opened for a skipped song stays open";
  }
}

// Leaves the default song unchanged, for rows that only differ by their `update` SQL or not at
// all.
auto Same = [](TestSong&) {};

// Each case's `name` becomes the test name, so a failing row is named in the output.
INSTANTIATE_TEST_SUITE_P(
    Rows, HostileRowTest,
    ::testing::Values(
        HostileRow{"Good", Same, "", ""},
        HostileRow{"MissingFile", [](TestSong& s) { s.createFile = false; }, "", "file missing"},
        HostileRow{"Folder", [](TestSong& s) { s.filename = "folder"; s.createFile = false; }, "", "not a regular file"},
        HostileRow{"NamedPipe", [](TestSong& s) { s.filename = "pipe"; s.createFile = false; }, "",
                   "not a regular file"},
        HostileRow{"StreamDoesNotOpen", [](TestSong& s) { s.filename = "missing-codec.mp3"; }, "",
                   "audio stream does not open"},
        HostileRow{"MarkersPastTheEnd", [](TestSong& s) { s.filename = "short.mp3"; }, "",
                   "markers beyond the end of the file"},
        HostileRow{"NoIntroEnd", Same, "introend=''", "intro markers not set"},
        HostileRow{"NoBreakBegin", Same, "breakstart=''", "break markers not set"},
        HostileRow{"ReversedIntro", [](TestSong& s) { s.introstart = 30; s.introend = 12; }, "",
                   "intro ends before it begins"},
        HostileRow{"ReversedBreak", [](TestSong& s) { s.breakstart = 216; s.breakend = 200; }, "",
                   "break ends before it begins"},
        HostileRow{"BreakBeforeIntro", [](TestSong& s) { s.breakstart = 20; s.breakend = 40; }, "",
                   "break markers before intro markers"},
        HostileRow{"NegativeTime", Same, "introstart='-5'", "marker before the file start"},
        HostileRow{"IntroLoopPastItsSection", [](TestSong& s) { s.introloopstart = "00.20.0000"; s.introloopend = "00.30.0000"; },
                   "", "intro loop lies outside its section"},
        HostileRow{"ReversedBreakLoop",
                   [](TestSong& s) { s.breakloopstart = "03.30.0000"; s.breakloopend = "03.25.0000"; }, "",
                   "break loop ends before it begins"},
        HostileRow{"HalfALoopIsIgnored", [](TestSong& s) { s.breakloopstart = "03.30.0000"; }, "", ""},
        HostileRow{"SkipJumpingBack", [](TestSong& s) { s.skipstart = "01.40.0000"; s.skipend = "01.00.0000"; }, "",
                   "skip range reversed or past the break begin"},
        HostileRow{"SkipOverTheMixPoint", [](TestSong& s) { s.skipstart = "01.00.0000"; s.skipend = "03.30.0000"; }, "",
                   "skip range reversed or past the break begin"},
        HostileRow{"SkipInsideTheIntroIsKept", [](TestSong& s) { s.skipstart = "00.05.0000"; s.skipend = "00.08.0000"; },
                   "", ""},
        HostileRow{"ThirtyThreeBeats",
                   [](TestSong& s) {
                     // The stored separator here is the two characters backslash and n. 33 beats
                     // is one more than the 32 allowed.
                     for (int k = 0; k < 33; ++k) s.breakbeatlist += StoredTime(200 + k * 0.5) + "\\n";
                   },
                   "", "more than 32 break beats"},
        HostileRow{"ThirtyTwoBeatsWithCrLf",
                   [](TestSong& s) {
                     // Exactly 32 beats with real CR LF separators: this is the limit itself, so
                     // the song still plays.
                     for (int k = 0; k < 32; ++k) s.introbeatlist += StoredTime(10 + k * 0.5) + "\r\n";
                   },
                   "", ""},
        HostileRow{"BreakTooShortToHandOver", [](TestSong& s) { s.breakend = 200.02; }, "",
                   "break too short to hand over"},
        HostileRow{"BlobFileName", Same, "filename=x'00ff10'", "not a regular file"}),
    [](const ::testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.name); });

// One out-of-range value, given as SQL, and a check of the deck record after the value has been
// brought back into range.
struct ClampCase {
  const char* name;
  const char* update;
  std::function<void(const SongRecord&)> check;
};

class ClampTest : public SongCheckTest, public ::testing::WithParamInterface<ClampCase> {};

// The loop markers are set so the loop repeat columns apply. The row loads into deck 0 and must
// succeed with the corrected values.
TEST_P(ClampTest, KeepsTheEditorsRange) {
  const ClampCase& c = GetParam();
  TestSong s;
  s.introloopstart = "00.12.0000";
  s.introloopend = "00.14.0000";
  s.breakloopstart = "03.22.0000";
  s.breakloopend = "03.24.0000";
  AddSongs({s});
  ExecOnSongDatabase(std::string("UPDATE music SET ") + c.update + " WHERE id=1");
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(1), 0, 1));
  c.check(Deck(0));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ClampTest,
    ::testing::Values(
        ClampCase{"RepeatOf2To31", "introlooprepeat=2147483648, breaklooprepeat=2147483648",
                  [](const SongRecord& d) {
                    // 2^31 does not fit a 32-bit int, and it is held at the top of the range, 31.
                    EXPECT_EQ(d.introlooprepeat, 31);
                    EXPECT_EQ(d.breaklooprepeat, 31);
                  }},
        ClampCase{"RepeatOf2To63Less1", "introlooprepeat=9223372036854775807, breaklooprepeat=-4",
                  [](const SongRecord& d) {
                    EXPECT_EQ(d.introlooprepeat, 31);
                    // The largest 64-bit value is also held at 31, and -4 is raised to 0.
                    EXPECT_EQ(d.breaklooprepeat, 0);
                  }},
        ClampCase{"BpmAbove", "bpm=5000", [](const SongRecord& d) { EXPECT_EQ(d.bpm, 1000); }},
        ClampCase{"BpmNoNumber", "bpm='fast'", [](const SongRecord& d) { EXPECT_EQ(d.bpm, 1); }},
        ClampCase{"BpmBlob", "bpm=x'0102'", [](const SongRecord& d) { EXPECT_EQ(d.bpm, 1); }},
        ClampCase{"PrestartBeforeTheFileStart", "introprefix='00.25.0000'",
                  [](const SongRecord& d) { EXPECT_EQ(d.introprefix, 10); }},
        ClampCase{"MuteLongerThanTheBreak", "breakmute='01.00.0000'",
                  [](const SongRecord& d) { EXPECT_EQ(d.breakmute, 16); }},
        ClampCase{"NegativeMute", "breakmute='-3'", [](const SongRecord& d) { EXPECT_EQ(d.breakmute, 0); }},
        ClampCase{"ContinuePastTheFileEnd", "breakcontinue='10.00.0000'",
                  [](const SongRecord& d) { EXPECT_EQ(d.breakcontinue, 300 - 216); }},
        ClampCase{"MegabyteTitle", "title=printf('%.*c', 1048576, 'a'), artist=printf('%.*c', 600, 'b')",
                  [](const SongRecord& d) {
                    // The artist of 600 bytes is cut to the same size as the title, so the limit
                    // lies below 600 bytes.
                    EXPECT_EQ(d.title.size(), kMaxSongTextBytes);
                    EXPECT_EQ(d.artist.size(), kMaxSongTextBytes);
                  }}),
    [](const ::testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

// Times no editor writes, stored by another program in one time column of a
// playable row: the song is passed over with its reason or loads with its
// times within the file, both into a deck (its file opened) and as a
// playlist row (its file not yet opened), with every conversion to an
// integer defined (the sanitizer build stops at the first that is not).
TEST_F(SongCheckTest, TimesBeyondEveryRangeArePassedOverOrKeptInTheFile) {
  // Every time-bearing column of a row. Each one gets every hostile value in turn while the other
  // columns stay sane.
  constexpr const char* kColumns[] = {"introprefix",    "introstart",     "introend",     "breakstart",
                                      "breakend",       "breakmute",      "breakcontinue", "introloopstart",
                                      "introloopend",   "breakloopstart", "breakloopend", "skipstart",
                                      "skipend",        "introbeatlist",  "breakbeatlist"};
  TestSong s;
  s.introloopstart = "00.12.0000";
  s.introloopend = "00.14.0000";
  s.breakloopstart = "03.22.0000";
  s.breakloopend = "03.24.0000";
  s.introlooprepeat = s.breaklooprepeat = 2;
  s.skipstart = "00.30.0000";
  s.skipend = "00.40.0000";
  s.introprefix = 2;
  s.breakmute = 1;
  s.breakcontinue = 4;
  AddSongs({s});
  // Written before each hostile value, so only one column is ever out of range and a skip or clamp
  // can be traced to that column.
  const std::string sane = "introprefix='00.02.0000', introstart='00.10.0000', introend='00.26.0000', "
                           "breakstart='03.20.0000', breakend='03.36.0000', breakmute='00.01.0000', "
                           "breakcontinue='00.04.0000', introloopstart='00.12.0000', introloopend='00.14.0000', "
                           "breakloopstart='03.22.0000', breakloopend='03.24.0000', skipstart='00.30.0000', "
                           "skipend='00.40.0000', introbeatlist='', breakbeatlist=''";
  for (const auto& t : test_support::HostileTimes()) {
    for (const char* column : kColumns) {
      SCOPED_TRACE(std::string(column) + " = " + t.text);
      ExecOnSongDatabase("UPDATE music SET " + sane + ", " + column + "='" + t.text + "' WHERE id=1");
      // Adding 0 loads into a deck with its file opened. Adding 1 makes a playlist row without
      // opening the file, so it has no deck times to check.
      for (uint8_t adding : {0, 1}) {
        ::testing::internal::CaptureStderr();
        const SongLoad load = LoadSong(1, SongQueryById(1), adding, 1 - adding);
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (load.outcome == LoadOutcome::kSkipped) {
          // A skip must print exactly one line naming the song id and the same reason that the
          // load returned.
          EXPECT_EQ(said, "Skipped song 1: " + load.reason + "\n");
          continue;
        }
        ASSERT_EQ(load.outcome, LoadOutcome::kLoaded) << load.reason;
        if (adding == 1) continue;
        const SongRecord d = Deck(1);
        // The break end plus its continue time is checked too, so the sum cannot run past the
        // 300-second file even when each part is within it.
        for (double v : {d.introprefix, d.introstart, d.introend, d.breakstart, d.breakend, d.breakmute,
                         d.breakcontinue, d.breakend + d.breakcontinue})
          EXPECT_TRUE(v >= 0 && v <= 300) << v;
      }
    }
  }
  // The playlist rows made meanwhile read as times: none is beyond the range
  // of its column.
  for (const std::string& start : ColumnTexts(kColStartTime)) EXPECT_LE(start.size(), 40u) << start;
}

// Ids beyond 32 bits load, are listed and are taken from an id list whole.
TEST_F(SongCheckTest, IdsBeyond32Bits) {
  // 2^40 + 7, which is 1099511627783. Any cut to 32 bits would change it.
  constexpr int64_t kBig = (int64_t{1} << 40) + 7;
  AddSongs({TestSong{.id = kBig}, TestSong{.id = 5}});
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(kBig), 0, 1));
  EXPECT_EQ(Deck(0).id, kBig);
  // The mix sequence lists the big id after 5, so picking the next song after 5 must read the big
  // id from the list in full.
  MixSettings.MixSequence = "5," + std::to_string(kBig);
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(5), 1, 1));
  ASSERT_TRUE(SelectNextSong(1));
  // The id column must show the big id in full, both as text in the list and as an id in row 1.
  EXPECT_EQ(ColumnTexts(kColId), (std::vector<std::string>{"5", std::to_string(kBig)}));
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistIds[1], kBig);
}

TEST(SongText, CutNeverSplitsACharacter) {
  // With limit minus one ASCII bytes, the two-byte é would cross the limit, so the cut must drop
  // the whole character and not keep half of it.
  std::string text(kMaxSongTextBytes - 1, 'a');
  text += "\xC3\xA9tail";  // é straddles the limit
  EXPECT_EQ(CutSongText(text), std::string(kMaxSongTextBytes - 1, 'a'));
  EXPECT_EQ(CutSongText("short"), "short");
}

TEST(StoredBeats, CountsTimesWhateverTheSeparators) {
  // Literal backslash sequences and real CR or LF both count as separators. A text made only of
  // separators holds no beats.
  EXPECT_EQ(StoredBeatCount(""), 0);
  EXPECT_EQ(StoredBeatCount("00.10.0000\\n00.10.5000\\n"), 2);
  EXPECT_EQ(StoredBeatCount("00.10.0000\r\n00.10.5000\r\n00.11.0000"), 3);
  EXPECT_EQ(StoredBeatCount("\\r\\n\n\r"), 0);
}

TEST(SkippedSongs, ExclusionsGoAfterTheExistingClauses) {
  // With no ids the text is returned unchanged. Otherwise each id becomes an " AND id <> N" after
  // the existing conditions and before ORDER BY or LIMIT, and a WHERE is added when there is none.
  // An id that the query already names is still excluded.
  EXPECT_EQ(WithoutSongs("SELECT * FROM music WHERE (BPM > 1) ORDER BY RANDOM() LIMIT 1", {}),
            "SELECT * FROM music WHERE (BPM > 1) ORDER BY RANDOM() LIMIT 1");
  EXPECT_EQ(WithoutSongs("SELECT * FROM music WHERE (BPM > 1) AND id <> 4 ORDER BY RANDOM() LIMIT 1", {9, 12}),
            "SELECT * FROM music WHERE (BPM > 1) AND id <> 4 AND id <> 9 AND id <> 12 ORDER BY RANDOM() LIMIT 1");
  EXPECT_EQ(WithoutSongs("SELECT * FROM music ORDER BY RANDOM() LIMIT 1", {3}),
            "SELECT * FROM music WHERE id <> 3 ORDER BY RANDOM() LIMIT 1");
  EXPECT_EQ(WithoutSongs("SELECT * FROM music WHERE id='5' LIMIT 1", {5}),
            "SELECT * FROM music WHERE id='5' AND id <> 5 LIMIT 1");
}

}  // namespace
