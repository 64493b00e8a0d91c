// A jingle is read and opened when its id becomes known, on the thread that
// learns it, and the mix point only places the stream made ready then: a
// playing mixer's thread opens no jingle database or file. A jingle made
// ready for another id, or by a mix that ends, is freed.
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/audio_library.h"
#include "player/mix/transition_jingle.h"
#include "player/mix/transition_state.h"
#include "player/program/player_state.h"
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

// Nothing was made ready for the id in time: the playing mix point reads and
// opens the jingle itself rather than lose it, and says so.
TEST_F(JinglePreparationTest, PlayingMixWithoutAPreparedJingleStillPlaysItAndCountsIt) {
  WriteJingle("end.wav", 1.0, {{0.5, 1, 0.5f}});
  const auto ids = AddSongs({Silent(0), Silent(1)});
  const uint64_t lateBefore = LateJinglePreparations();
  PrepareMix(ids, false);
  LayJingle("1");
  EXPECT_NE(PlayUntilTheJingleIsPlugged(), 0u);
  EXPECT_EQ(LateJinglePreparations(), lateBefore + 1);
  const auto threads = LookupThreads();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(threads[0], std::this_thread::get_id());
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
