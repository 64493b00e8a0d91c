// The song end leaves every query and file opening to the deck preparation
// when the mixer plays, and prepares at once when the mixer is pulled.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/audio_library.h"
#include "fake_audio.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/mix/song_end.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/song_database.h"
#include "player_fixture.h"

namespace {

class DeckPreparationTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    AddSongs({TestSong{}, TestSong{}, TestSong{}, TestSong{}});
    MixSettings.MixSequence = "1,2,3,4";
    StartNewMix();
    WaitForDeckPreparation();
    // Which threads run queries from here on.
    SetSongQueryTrace([this](std::string_view) {
      std::lock_guard<std::mutex> lock(mutex_);
      queryThreads_.push_back(std::this_thread::get_id());
    });
  }
  void TearDown() override {
    WaitForDeckPreparation();
    PlayerTest::TearDown();
  }
  std::vector<std::thread::id> QueryThreads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(queryThreads_, {});
  }
  SongRecord NextSong() {
    auto lock = LockEngine();
    return Decks[static_cast<size_t>(NextDeck)];
  }
  std::mutex mutex_;
  std::vector<std::thread::id> queryThreads_;
};

TEST_F(DeckPreparationTest, PlayingMixerSongEndQueriesNothingItself) {
  const size_t syncsBefore = FakeAudio().syncs.size();
  OnSongEndSync(0, 0, 0, nullptr);
  const std::thread::id mixing = std::this_thread::get_id();
  {
    auto lock = LockEngine();
    EXPECT_EQ(PlaylistPos, 1);
    EXPECT_EQ(Decks[static_cast<size_t>(CurrentDeck)].id, 2);
  }
  WaitForDeckPreparation();
  const std::vector<std::thread::id> threads = QueryThreads();
  ASSERT_FALSE(threads.empty());
  for (const std::thread::id& t : threads) EXPECT_NE(t, mixing) << "a query ran inside the song end";
  EXPECT_EQ(NextSong().id, 3);
  EXPECT_NE(NextSong().channel, 0u);
  // The guard at the mix point, then the transition the preparation armed.
  EXPECT_GE(FakeAudio().syncs.size(), syncsBefore + 3);
}

TEST_F(DeckPreparationTest, DecodingMixerPreparesInsideTheSongEnd) {
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  FakeAudio().streams[mixer].flags |= BASS_STREAM_DECODE;
  OnSongEndSync(0, 0, 0, nullptr);
  EXPECT_EQ(NextSong().id, 3);  // no wait needed
  const std::vector<std::thread::id> threads = QueryThreads();
  ASSERT_FALSE(threads.empty());
  for (const std::thread::id& t : threads) EXPECT_EQ(t, std::this_thread::get_id());
}

// The song end is over only when the next deck is ready: until then the
// status tick stays held off and has no new song to publish. Pause and Play
// pressed meanwhile leave the tick held off until then, and a mix paused
// meanwhile stays held off after it.
TEST_F(DeckPreparationTest, NewSongFlagsAreReleasedWhenTheNextDeckIsReady) {
  for (const bool pauseMeanwhile : {false, true}) {
    SCOPED_TRACE(pauseMeanwhile ? "paused meanwhile" : "playing");
    std::mutex m;
    std::condition_variable cv;
    bool held = false, released = false;
    SetDeckPreparationHold([&] {
      std::unique_lock<std::mutex> lock(m);
      held = true;
      cv.notify_all();
      cv.wait(lock, [&] { return released; });
    });
    NewSongFlag = 0;
    OnSongEndSync(0, 0, 0, nullptr);
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return held; });
    }
    EXPECT_EQ(BusyFlag.load(), 1);
    EXPECT_EQ(NewSongFlag.load(), 0);
    MarkMixPaused(true);
    if (!pauseMeanwhile) MarkMixPaused(false);
    EXPECT_EQ(BusyFlag.load(), 1) << "Play released the tick before the next deck was ready";
    {
      std::lock_guard<std::mutex> lock(m);
      released = true;
      cv.notify_all();
    }
    WaitForDeckPreparation();
    SetDeckPreparationHold({});
    EXPECT_EQ(NewSongFlag.load(), 1);
    EXPECT_EQ(BusyFlag.load(), pauseMeanwhile ? 1 : 0);
    EXPECT_FALSE(NextSong().path.empty());
    MarkMixPaused(false);
  }
}

// The closing does not sit out another program's lock on the song database:
// a preparation waiting for it gives up once ClosingFlag is set.
TEST_F(DeckPreparationTest, ClosingEndsAPreparationThatWaitsForAnotherProgramsLock) {
  os::SqliteDb writer;
  ASSERT_TRUE(writer.Open(databasePath_, os::DbOpenMode::kReadWrite));
  ASSERT_TRUE(writer.Exec("BEGIN EXCLUSIVE"));
  ASSERT_TRUE(writer.Exec("UPDATE music SET artist='Saving'"));
  std::mutex m;
  std::condition_variable cv;
  bool querying = false;
  SetSongQueryTrace([&](std::string_view) {
    std::lock_guard<std::mutex> lock(m);
    querying = true;
    cv.notify_all();
  });
  OnSongEndSync(0, 0, 0, nullptr);
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return querying; });
  }
  const auto start = std::chrono::steady_clock::now();
  ClosingFlag = 1;
  WaitForDeckPreparation();
  const auto waited = std::chrono::steady_clock::now() - start;
  SetSongQueryTrace({});
  ClosingFlag = 0;
  ASSERT_TRUE(writer.Exec("ROLLBACK"));
  // Giving up takes a tenth of a second; sitting the lock out, its 20 s.
  EXPECT_LT(waited, std::chrono::seconds(10));
}

// At the last row nothing follows: nothing is posted, the next deck is empty.
TEST_F(DeckPreparationTest, NothingFollowsTheLastRow) {
  for (int64_t row = 1; row <= 3; ++row) {
    OnSongEndSync(0, 0, 0, nullptr);
    WaitForDeckPreparation();
  }
  EXPECT_TRUE(NextSong().path.empty());
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 3);
}

}  // namespace
