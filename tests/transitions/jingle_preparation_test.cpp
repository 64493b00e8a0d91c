// A jingle is read and opened when its id becomes known, off the mixing
// thread, and the mix point only places the stream made ready then: a
// playing mixer's thread opens no jingle database or file, and leaves out a
// jingle that is not ready. A jingle made ready for another id, or by a mix
// that ends, is freed.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/audio_library.h"
#include "player/mix/transition_callbacks.h"
#include "player/mix/transition_jingle.h"
#include "player/mix/transition_state.h"
#include "player/program/player_state.h"
#include "player/songs/playlist_table.h"
#include "tests/support/pipe_watch.h"
#include "transition_harness.h"

using namespace std::chrono_literals;

namespace {

class JinglePreparationTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    // The rows of the jingles database every test holds, read through a
    // reader that notes the thread it runs on.
    SetJingleRowReader([this](const std::string& id) {
      std::lock_guard<std::mutex> lock(lookupsMutex_);
      lookupThreads_.push_back(std::this_thread::get_id());
      lookupIds_.push_back(id);
      if (id == "1") return JingleRow{"end.wav", ""};
      if (id == "2") return JingleRow{"cont.wav", "00.01.0000"};
      return JingleRow{};
    });
  }
  void TearDown() override {
    TransitionTest::TearDown();
    SetJingleRowReader({});
  }

  // A song that plays without a sound of its own.
  static FixtureSong Silent(int channel) {
    FixtureSong s = EvenSong(1.0, channel);
    s.clicks.clear();
    return s;
  }
  std::vector<std::thread::id> LookupThreads() {
    std::lock_guard<std::mutex> lock(lookupsMutex_);
    return lookupThreads_;
  }
  std::vector<std::string> LookupIds() {
    std::lock_guard<std::mutex> lock(lookupsMutex_);
    return lookupIds_;
  }
  // PlayPreparedMix: the prepared mix started on the output device.
  static bool PlayPreparedMix() {
    uint32_t mixer = 0;
    {
      auto lock = LockEngine();
      mixer = MixerHandle;
    }
    return BASS_ChannelPlay(mixer, TRUE) != FALSE;
  }
  // JingleStarts: how many jingle starts the mix points have armed.
  int JingleStarts() {
    int starts = 0;
    for (const EngineCall& c : Calls()) starts += c.what == "sync" && c.proc == reinterpret_cast<void*>(&OnJingleStartSync);
    return starts;
  }
  // PlayUntilTheJingleIsPlugged: plays the prepared mix on the output device
  // until its jingle start has plugged a jingle into the mixer, or the mix
  // ends. Returns the plugged jingle, 0 when none was.
  uint32_t PlayUntilTheJingleIsPlugged() {
    uint32_t mixer = 0;
    {
      auto lock = LockEngine();
      mixer = MixerHandle;
    }
    EXPECT_TRUE(BASS_ChannelPlay(mixer, TRUE));
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (BASS_ChannelIsActive(mixer) == BASS_ACTIVE_PLAYING && std::chrono::steady_clock::now() < until) {
      {
        auto lock = LockEngine();
        if (PluggedJingle != 0) return PluggedJingle;
      }
      std::this_thread::sleep_for(20ms);
    }
    auto lock = LockEngine();
    return PluggedJingle;
  }

  std::mutex lookupsMutex_;
  std::vector<std::thread::id> lookupThreads_;
  std::vector<std::string> lookupIds_;
};

// The id is known (as the status tick learns it) before the mix plays: the
// mix point places the very stream opened then, and looks nothing up itself.
TEST_F(JinglePreparationTest, PlayingMixPlacesTheJinglePreparedBeforeItsMixPoint) {
  WriteJingle("end.wav", 1.0, {{0.5, 1, 0.5f}});
  const auto ids = AddSongs({Silent(0), Silent(1)});
  const uint64_t lateBefore = LateJinglePreparations();
  PrepareJingle("1");
  const uint32_t prepared = PreparedJingleStream("1");
  ASSERT_NE(prepared, 0u);
  PrepareMix(ids, false);
  LayJingle("1");
  EXPECT_EQ(PlayUntilTheJingleIsPlugged(), prepared);
  {
    auto lock = LockEngine();
    EXPECT_EQ(JingleStream, prepared);
  }
  EXPECT_EQ(PreparedJingleStream("1"), 0u);  // taken by the mix point
  EXPECT_EQ(LateJinglePreparations(), lateBefore);
  const auto threads = LookupThreads();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0], std::this_thread::get_id());
}

// The deck preparation makes the next transition's jingle ready once it has
// armed that transition; when the jingle is still being read at its mix
// point (a jingles database held by the editor), the mix point does not wait
// for it: that transition goes without the jingle, the song after it still
// comes in, and nothing is looked up on the mixing thread.
TEST_F(JinglePreparationTest, PlayingMixLeavesOutAJingleNotReadyAtItsMixPoint) {
  WriteJingle("end.wav", 1.0, {{0.5, 1, 0.5f}});
  WriteJingle("cont.wav", 1.5, {{0.5, 0, 0.5f}});
  std::mutex gateMutex;
  std::condition_variable gate;
  bool reading = false, released = false;
  SetJingleRowReader([&](const std::string& id) {
    if (id == "2") {
      std::unique_lock<std::mutex> lock(gateMutex);
      reading = true;
      gate.notify_all();
      gate.wait_for(lock, 60s, [&] { return released; });
    }
    std::lock_guard<std::mutex> lock(lookupsMutex_);
    lookupThreads_.push_back(std::this_thread::get_id());
    return id == "1" ? JingleRow{"end.wav", ""} : JingleRow{"cont.wav", "00.01.0000"};
  });
  const auto release = [&] {
    std::lock_guard<std::mutex> lock(gateMutex);
    released = true;
    gate.notify_all();
  };
  PrepareMix(AddSongs({Silent(0), Silent(1), Silent(0)}), false);
  LayJingle("1");
  SetPlaylistCell(1, kColJingle, "2");  // the second song's transition lays another jingle
  const uint64_t lateBefore = LateJinglePreparations();
  ASSERT_TRUE(PlayPreparedMix());
  // The second song's mix point, while its jingle is still being read.
  const auto until = std::chrono::steady_clock::now() + 60s;
  const auto rowAndMixing = [] {
    auto lock = LockEngine();
    return std::make_pair(PlaylistPos, MixingFlag.load() == 1);
  };
  while (rowAndMixing() != std::make_pair(int64_t{1}, true) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
  bool stillReading = false;
  {
    std::lock_guard<std::mutex> lock(gateMutex);
    stillReading = reading && !released;
  }
  const auto [row, mixing] = rowAndMixing();
  release();
  ASSERT_EQ(row, 1);
  ASSERT_TRUE(mixing);
  EXPECT_TRUE(stillReading) << "the mix point waited for the jingle";
  // The mix plays on: the third song takes over.
  while (rowAndMixing().first < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(rowAndMixing().first, 2);
  EXPECT_EQ(LateJinglePreparations(), lateBefore + 1);
  EXPECT_EQ(JingleStarts(), 1) << "only the first transition lays its jingle";
  const auto threads = LookupThreads();
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_NE(threads[1], std::this_thread::get_id());  // the deck preparation's thread
}

// A row without a jingle holds a blank in its Jingle column (the table's
// stored form, kept as it is). A rendered mix, whose preparations and mix
// points read and open jingles themselves, looks nothing up for such a row,
// while a row that names a jingle still lays it.
TEST_F(JinglePreparationTest, RenderedMixLooksUpNoJingleForABlankRow) {
  WriteJingle("end.wav", 1.0, {{0.5, 1, 0.5f}});
  const std::vector<std::vector<std::string>> cases = {
      {" ", "1", " "},
      {"1", "  ", ""},
      {" ", " ", " "},
  };
  for (const auto& column : cases) {
    SCOPED_TRACE("\"" + column[0] + "\", \"" + column[1] + "\", \"" + column[2] + "\"");
    {
      std::lock_guard<std::mutex> lock(lookupsMutex_);
      lookupIds_.clear();
    }
    const size_t callsBefore = Calls().size();
    PrepareMix(AddSongs({Silent(0), Silent(1), Silent(0)}));
    JinglesOnFlag = 1;
    for (int64_t row = 0; row < 3; ++row) SetPlaylistCell(row, kColJingle, column[static_cast<size_t>(row)]);
    const std::vector<float> pcm = Render(1024);
    const bool laid = column[0] == "1" || column[1] == "1";
    EXPECT_EQ(LookupIds(), laid ? std::vector<std::string>{"1"} : std::vector<std::string>{});
    int starts = 0;
    const std::vector<EngineCall> calls = Calls();
    for (size_t i = callsBefore; i < calls.size(); ++i)
      starts += calls[i].what == "sync" && calls[i].proc == reinterpret_cast<void*>(&OnJingleStartSync);
    EXPECT_EQ(starts, laid ? 1 : 0);
    EXPECT_EQ(FindClicks(pcm, 1).size(), laid ? 1u : 0u);
    for (int64_t row = 0; row < 3; ++row) EXPECT_EQ(PlaylistCell(row, kColJingle), column[static_cast<size_t>(row)]);
    ReleaseMix();
  }
}

// In a playing mix neither the deck preparation nor the mix point of a row
// without a jingle looks one up, and a mix point of such a row is not
// counted as a jingle left out for being late; the row that names a jingle
// has it made ready and laid.
TEST_F(JinglePreparationTest, PlayingMixLooksUpNoJingleForABlankRow) {
  WriteJingle("end.wav", 1.0, {{0.5, 1, 0.5f}});
  PrepareMix(AddSongs({Silent(0), Silent(1), Silent(0), Silent(1)}), false);
  JinglesOnFlag = 1;
  const char* column[] = {" ", "1", " ", " "};
  for (int64_t row = 0; row < 4; ++row) SetPlaylistCell(row, kColJingle, column[row]);
  const uint64_t lateBefore = LateJinglePreparations();
  ASSERT_TRUE(PlayPreparedMix());
  // Until the last row plays: every row's preparation and mix point has run.
  const auto until = std::chrono::steady_clock::now() + 120s;
  const auto row = [] {
    auto lock = LockEngine();
    return PlaylistPos;
  };
  while (row() < 3 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(row(), 3);
  EXPECT_EQ(LookupIds(), std::vector<std::string>{"1"});
  EXPECT_EQ(LateJinglePreparations(), lateBefore);
  EXPECT_EQ(JingleStarts(), 1);
}

// A jingle whose file is a named pipe does not open, and is not waited for:
// the thread that makes it ready (the GUI thread's status tick, the deck
// preparation) goes on without it.
TEST_F(JinglePreparationTest, AJingleFileThatIsANamedPipeIsNotWaitedFor) {
  ASSERT_TRUE(test_support::MakePipe(jingleDir_ + "end.wav"));
  EXPECT_TRUE(test_support::EndsWithoutThePipe(jingleDir_ + "end.wav", [] { PrepareJingle("1"); }))
      << "waited on the pipe";
  EXPECT_EQ(PreparedJingleStream("1"), 0u);
  EXPECT_EQ(LookupIds(), std::vector<std::string>{"1"});
}

// A jingle made ready for one id is not laid over a song whose id differs:
// it is freed there, and the song's own jingle is read as a decoding mixer
// always did, without counting a late preparation.
TEST_F(JinglePreparationTest, JinglePreparedForAnotherIdIsFreedAtTheMixPoint) {
  WriteJingle("end.wav", 1.0, {{0.5, 1, 0.5f}});
  WriteJingle("cont.wav", 1.5, {});
  const uint64_t lateBefore = LateJinglePreparations();
  PrepareJingle("2");
  const uint32_t other = PreparedJingleStream("2");
  ASSERT_NE(other, 0u);
  PrepareMix(AddSongs({Silent(0), Silent(1)}));
  LayJingle("1");
  const std::vector<float> pcm = Render(1024);
  EXPECT_EQ(BASS_ChannelGetLength(other, BASS_POS_BYTE), QWORD(-1));
  uint32_t placed = 0;
  {
    auto lock = LockEngine();
    placed = JingleStream;
  }
  EXPECT_NE(placed, 0u);
  EXPECT_NE(placed, other);
  EXPECT_EQ(FindClicks(pcm, 1).size(), 1u);
  EXPECT_EQ(LateJinglePreparations(), lateBefore);
}

// Preparing again replaces the jingle made ready before, and dropping frees
// it: no stream is left behind for an id that no mix point will use.
TEST_F(JinglePreparationTest, ReplacedAndDroppedPreparationsAreFreed) {
  WriteJingle("end.wav", 1.0, {});
  WriteJingle("cont.wav", 1.5, {});
  PrepareJingle("1");
  const uint32_t first = PreparedJingleStream("1");
  ASSERT_NE(first, 0u);
  PrepareJingle("2");
  const uint32_t second = PreparedJingleStream("2");
  ASSERT_NE(second, 0u);
  EXPECT_EQ(PreparedJingleStream("1"), 0u);
  EXPECT_EQ(BASS_ChannelGetLength(first, BASS_POS_BYTE), QWORD(-1));
  DropPreparedJingle();
  EXPECT_EQ(PreparedJingleStream("2"), 0u);
  EXPECT_EQ(BASS_ChannelGetLength(second, BASS_POS_BYTE), QWORD(-1));
}

}  // namespace
