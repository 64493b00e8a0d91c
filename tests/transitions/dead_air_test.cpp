// Dead air: playlist rows whose song has left the collection while the mix
// plays, rows without a file name, a song at a BPM no song can play at, an
// incoming song that a long break loop carries past its mix point, its song
// end or its end, a break loop from the break begin. Each mix is rendered by
// pulling and played on the output device (SDL's disk driver) through the
// real engine: it never falls silent for 100 ms while a playable song
// remains, and it ends with the song it should end with.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "common/audio_library.h"
#include "platform/os/native_path.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/deck_preparation.h"
#include "player/settings/mix_settings.h"
#include "player/program/player_state.h"
#include "tests/support/held_preparation.h"
#include "device_capture.h"
#include "transition_harness.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr double kShortBeat = 0.05;
constexpr float kFloor = 0.005f;  // level under every song: quieter means no song plays

// Run: one statement on the database file, on a connection of its own (the
// collection editor or another program).
void Run(const std::string& database, const std::string& sql) {
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(os::SystemPath(database), os::DbOpenMode::kReadWrite));
  ASSERT_TRUE(db.Exec(sql)) << db.ErrorText();
}

// ReplaceBySmallerCopy: the database written over in place by a copy of
// itself without the song `id`, as a copy tool does.
void ReplaceBySmallerCopy(const std::string& database, int id) {
  const std::string copy = database + ".smaller";
  fs::copy_file(database, copy, fs::copy_options::overwrite_existing);
  Run(copy, "DELETE FROM music WHERE id=" + std::to_string(id));
  Run(copy, "VACUUM");
  fs::copy_file(copy, database, fs::copy_options::overwrite_existing);
}

struct DeadAirCase {
  const char* name;
  // Changes to the mix of four songs (ids 1 to 4, an id list in that order).
  std::function<void(std::vector<FixtureSong>&)> songs;
  // Run on the database before the mix is prepared, and once the mix plays
  // (at its first mix point; a rendered mix before it is pulled).
  std::function<void(const std::string&)> before = {}, during = {};
  bool random = false;  // a random mix from song 1 instead of the id list
  int64_t lastRow = 3;  // the row the mix ends on
  int64_t lastId = 4;   // the song it ends with; 0: any
  std::vector<int64_t> order = {1, 2, 3, 4};  // the id list (ids of the four songs)
};

void PrintTo(const DeadAirCase& c, std::ostream* os) { *os << c.name; }

// BpmOutOfRange: a random mix of four rows among songs at 120 to 123 BPM,
// next to a sixth song stored at `bpm`.
DeadAirCase BpmOutOfRange(const char* name, const char* bpm) {
  return {name,
          [](std::vector<FixtureSong>& songs) {
            songs.push_back(songs[0]);
            songs.push_back(songs[1]);
            const double bpms[] = {120, 121, 121.5, 122, 123, 120};
            for (size_t i = 0; i < songs.size(); ++i) songs[i].bpm = bpms[i];
          },
          [bpm](const std::string& db) { Run(db, std::string("UPDATE music SET bpm=") + bpm + " WHERE id=6"); },
          {},
          true,
          3,
          0};
}

// LongBreakLoop: the first song's break loops `beats` of its beats, from
// its break begin plus `from` beats, `repeats` times more. The incoming song
// is slowed to lay its intro over the whole played break, but not below half
// its speed, so a long loop carries it past its own mix point, past its own
// song end, or to its end, before the first song's song end comes.
std::function<void(std::vector<FixtureSong>&)> LongBreakLoop(int from, int beats, int repeats) {
  return [from, beats, repeats](std::vector<FixtureSong>& songs) {
    FixtureSong& a = songs[0];
    a.breakloopstart = a.breakstart + from * kShortBeat;
    a.breakloopend = a.breakstart + (from + beats) * kShortBeat;
    a.breaklooprepeat = repeats;
  };
}

const DeadAirCase kCases[] = {
    {"SongDeletedWhileTheMixPlays", {}, {}, [](const std::string& db) { Run(db, "DELETE FROM music WHERE id=3"); }},
    {"DatabaseReplacedByASmallerCopy", {}, {}, [](const std::string& db) { ReplaceBySmallerCopy(db, 3); }},
    {"RowWithAnEmptyFileName",
     {},
     [](const std::string& db) { Run(db, "UPDATE music SET filename='' WHERE id=3"); },
     {},
     false,
     2},
    {"RowWithoutAFileName",
     {},
     [](const std::string& db) { Run(db, "UPDATE music SET filename=NULL WHERE id=3"); },
     {},
     false,
     2},
    BpmOutOfRange("SongAt1e30Bpm", "1e30"),
    BpmOutOfRange("SongAtInfiniteBpm", "9e999"),
    // 31 repeats of an 8-beat loop make the first song's break 14 s long;
    // the second song ends inside it, and the third follows the first.
    {"IncomingSongEndsInsideALongBreakLoop",
     [](std::vector<FixtureSong>& songs) {
       FixtureSong& a = songs[0];
       a.breakloopstart = a.breakstart + 8 * kShortBeat;
       a.breakloopend = a.breakstart + 16 * kShortBeat;
       a.breaklooprepeat = 31;
     }},
    // The second song is inside its break at the first one's song end: it
    // plays on to its own song end, where the third comes in.
    {"IncomingSongPastItsMixPointInsideALongBreakLoop", LongBreakLoop(8, 2, 31)},
    // Past its song end, still playing: the third song comes in at once.
    {"IncomingSongPastItsSongEndInsideALongBreakLoop", LongBreakLoop(8, 4, 31)},
    // Its last frames mixed just before the song end, not yet heard.
    {"IncomingSongEndsJustBeforeTheSongEnd", LongBreakLoop(8, 8, 17)},
    // The same in a random mix, among six songs at nearby tempi.
    {"LongBreakLoopInARandomMix",
     [](std::vector<FixtureSong>& songs) {
       LongBreakLoop(8, 2, 31)(songs);
       songs.push_back(songs[2]);
       songs.push_back(songs[3]);
       const double bpms[] = {120, 121, 121.5, 122, 123, 120.5};
       for (size_t i = 0; i < songs.size(); ++i) songs[i].bpm = bpms[i];
     },
     {},
     {},
     true,
     3,
     0},
    // As "Test transitions" lists a song between the others.
    {"LongBreakLoopInATestList", LongBreakLoop(8, 2, 31), {}, {}, false, 3, 1, {2, 1, 3, 1}},
    // A loop from the break begin (the collection editor refuses it; another
    // writer may store it) jumps back onto the mix point's own position: the
    // loop still plays its passes once, and the mix moves on.
    {"BreakLoopFromTheBreakBegin", LongBreakLoop(0, 8, 3)},
};

class DeadAirTest : public TransitionTest, public ::testing::WithParamInterface<DeadAirCase> {
 protected:
  // Play: the case's mix, pulled when `device` is false, else played on the
  // disk device; the samples, and where the mix ended.
  struct Outcome {
    std::vector<float> pcm;
    int64_t lastRow = -1;
    int64_t lastId = -1;
  };
  Outcome Play(const DeadAirCase& c, bool device) {
    std::vector<FixtureSong> songs;
    for (int i = 0; i < 4; ++i) songs.push_back(EvenSong(1.0, i % 2, kShortBeat));
    if (c.songs) c.songs(songs);
    for (FixtureSong& s : songs) s.levels = {{0, s.length, 0, kFloor}, {0, s.length, 1, kFloor}};
    const std::vector<int64_t> ids = AddSongs(songs);
    if (c.before) c.before(Database());
    MixSettings.BpmRange = 50;
    MixSettings.MaxSongs = "4";
    if (c.random) {
      PrepareRandomMix(1, !device);
    } else {
      std::vector<int64_t> list;
      for (int64_t id : c.order) list.push_back(ids[static_cast<size_t>(id - 1)]);
      PrepareMix(list, !device);
    }
    Outcome out;
    uint32_t mixer = 0;
    {
      auto lock = LockEngine();
      mixer = MixerHandle;
    }
    if (!device) {
      if (c.during) c.during(Database());
      out.pcm = Render(1024);
    } else {
      EXPECT_TRUE(BASS_ChannelPlay(mixer, TRUE));
      const auto until = std::chrono::steady_clock::now() + 30s;
      while (MixingFlag.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
      if (c.during) c.during(Database());
      PlayToEnd(mixer);
    }
    WaitForDeckPreparation();
    {
      auto lock = LockEngine();
      out.lastRow = PlaylistPos;
      out.lastId = Decks[static_cast<size_t>(CurrentDeck)].id;
    }
    return out;
  }

  void Check(const DeadAirCase& c, const Outcome& out) {
    ExpectNoDeadAir(out.pcm, kFloor);
    EXPECT_EQ(out.lastRow, c.lastRow);
    if (c.lastId != 0) {
      EXPECT_EQ(out.lastId, c.lastId);
    }
  }
};

TEST_P(DeadAirTest, TheMixPlaysOnToItsLastPlayableSong) {
  const DeadAirCase& c = GetParam();
  {
    SCOPED_TRACE("rendered");
    Check(c, Play(c, false));
  }
  ReleaseMix();

  const std::string capture = folder_ + "device.raw";
  bool started = false;
  ASSERT_NO_FATAL_FAILURE(StartOnDiskDevice(capture, started));
  if (!started) GTEST_SKIP() << "SDL has no disk audio driver here";
  Outcome played = Play(c, true);
  ReleaseMix();
  ASSERT_TRUE(BASS_Free());
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  played.pcm = ReadCapture(capture);
  SCOPED_TRACE("played");
  Check(c, played);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeadAirTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DeadAirCase>& info) { return info.param.name; });

// An incoming song that has played to its end inside the outgoing song's long
// break loop, and the song after it held back on the preparation thread for
// a while. The song end does not wait for it on the mixing thread: the
// outgoing song plays on past its break end meanwhile, and the song after
// comes in once it is ready. When the outgoing song runs out first, the mix
// is silent only until then, and plays on.
TEST_F(TransitionTest, SongEndWithAPlayedOutIncomingSongWaitsForNothing) {
  struct Case {
    const char* name;
    double tail;  // seconds of the outgoing song's file after its end
    bool runsOut;
  };
  const std::string capture = folder_ + "device.raw";
  for (const Case& c : {Case{"plays on", 3.0, false}, Case{"runs out", 0, true}}) {
    SCOPED_TRACE(c.name);
    std::vector<FixtureSong> songs;
    for (int i = 0; i < 3; ++i) songs.push_back(EvenSong(1.0, i % 2, kShortBeat));
    FixtureSong& a = songs[0];
    a.breakloopstart = a.breakstart + 8 * kShortBeat;
    a.breakloopend = a.breakstart + 16 * kShortBeat;
    a.breaklooprepeat = 31;
    a.length += c.tail;
    for (FixtureSong& s : songs) s.levels = {{0, s.length, 0, kFloor}, {0, s.length, 1, kFloor}};
    const std::vector<int64_t> ids = AddSongs(songs);
    bool started = false;
    ASSERT_NO_FATAL_FAILURE(StartOnDiskDevice(capture, started));
    if (!started) GTEST_SKIP() << "SDL has no disk audio driver here";
    auto held = std::make_unique<HeldPreparation>();
    PrepareMix(ids, false);
    uint32_t mixer = 0;
    {
      auto lock = LockEngine();
      mixer = MixerHandle;
    }
    ASSERT_TRUE(BASS_ChannelPlay(mixer, TRUE));
    ASSERT_TRUE(held->WaitUntilHeld(60s));  // the first song's song end
    // Held for a second of output played since the song end (twice the
    // buffer ahead of the device), a minute at most; when the outgoing song
    // runs out, the output stands still, and three seconds make the silence.
    const auto played = [mixer] { return BASS_ChannelGetPosition(mixer, BASS_POS_BYTE) / 8; };
    const auto until = std::chrono::steady_clock::now() + (c.runsOut ? 3s : 60s);
    while (played() < 44100 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    const QWORD playedWhileHeld = played();
    held->Release();
    WaitForDeckPreparation();
    PlayToEnd(mixer);
    held.reset();
    int64_t lastRow = 0, lastId = 0;
    {
      auto lock = LockEngine();
      lastRow = PlaylistPos;
      lastId = Decks[static_cast<size_t>(CurrentDeck)].id;
    }
    ReleaseMix();
    ASSERT_TRUE(BASS_Free());
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    const std::vector<float> pcm = ReadCapture(capture);
    EXPECT_EQ(lastRow, 2);
    EXPECT_EQ(lastId, 3);
    if (c.runsOut) {
      // After the silence (the longest pause between two clicks of the
      // first and third songs' channel) the third song's whole break.
      const std::vector<Onset> clicks = FindClicks(pcm, 0);
      ASSERT_GE(clicks.size(), 2u);
      size_t after = 1;
      for (size_t i = 1; i < clicks.size(); ++i) {
        if (clicks[i].frame - clicks[i - 1].frame > clicks[after].frame - clicks[after - 1].frame) after = i;
      }
      EXPECT_GT(clicks[after].frame - clicks[after - 1].frame, Frames(1.0));
      EXPECT_EQ(clicks.size() - after, 32u);
    } else {
      EXPECT_GE(playedWhileHeld, 44100u) << "the mix stood still while the song after was loaded";
      ExpectNoDeadAir(pcm, kFloor);
    }
  }
}

}  // namespace
