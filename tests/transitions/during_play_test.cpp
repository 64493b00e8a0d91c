// Trouble while the mix plays on the output device: the song database locked
// by another program, truncated or replaced, a music file deleted before its
// turn, a file whose opening takes seconds. The device never runs dry, and
// the transition after the trouble is beat-matched, or passes over a song
// that cannot load, or, when the next song is not open by the mix point,
// lets the song play on and brings the next one in after it.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/audio_library.h"
#include "platform/os/native_path.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/deck_preparation.h"
#include "player/program/player_state.h"
#include "device_capture.h"
#include "transition_harness.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr float kFloor = 0.005f;  // level under every song: silence means no song played

// LongBodySong: EvenSong with 7.2 s between its intro end and its break
// begin, so the next song's preparation has that long before the mix point.
FixtureSong LongBodySong(int channel) {
  FixtureSong s = EvenSong(1.0, channel);
  LengthenBody(s, 7.2);
  return s;
}

// The slow mount: opening a file whose name holds "song3" sleeps first.
BASS_StreamCreateFile_Proc* g_real_create = nullptr;
std::chrono::milliseconds g_open_delay{0};
HSTREAM SlowCreate(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
  if (std::string(static_cast<const char*>(file)).find("song3") != std::string::npos) {
    std::this_thread::sleep_for(g_open_delay);
  }
  return g_real_create(mem, file, offset, length, flags);
}

class DuringPlayTest : public TransitionTest {
 protected:
  // Plays songs A, B (long body, its file `tail` seconds longer after its
  // end), C and D on the device, captured to a file; `trouble` runs once A's
  // mix point has passed, before A's song end posts the preparation of the
  // song after B. Stops once B has handed over and the device has played
  // 1.2 s more, or the mix has ended. Returns the device's samples.
  std::vector<float> PlayWith(const std::function<void()>& trouble, double tail = 0) {
    std::vector<FixtureSong> songs = {EvenSong(1.0, 0), LongBodySong(1), EvenSong(1.0, 0), EvenSong(1.0, 0)};
    songs[1].length += tail;
    for (FixtureSong& s : songs) s.levels = {{0, s.length, 0, kFloor}, {0, s.length, 1, kFloor}};
    const auto ids = AddSongs(songs);

    const std::string capture = folder_ + "device.raw";
    EXPECT_TRUE(BASS_Free());
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    const bool started = BASS_Init(-1, 44100, 0, nullptr, nullptr) != 0;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!started) {
      EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
      skipped_ = true;
      return {};
    }
    PrepareMix(ids, false);
    uint32_t mixer = 0;
    {
      auto lock = LockEngine();
      mixer = MixerHandle;
    }
    EXPECT_TRUE(BASS_ChannelPlay(mixer, TRUE));
    auto waitFor = [mixer](const std::function<bool()>& done, std::chrono::seconds limit) {
      const auto until = std::chrono::steady_clock::now() + limit;
      while (!done() && BASS_ChannelIsActive(mixer) == BASS_ACTIVE_PLAYING && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(20ms);
      }
    };
    waitFor([] { return MixingFlag.load() == 1; }, 30s);
    trouble();
    waitFor(
        [] {
          auto lock = LockEngine();
          return PlaylistPos >= 2;
        },
        60s);
    // The hand-over was rendered at most a buffer (under a second) ahead of
    // the device: once the capture has grown by 1.2 s of frames since, it
    // holds all of B. (A mixer that stopped has played everything.)
    const auto captured = [&capture] {
      std::error_code error;
      const std::uintmax_t size = fs::file_size(capture, error);
      return error ? std::uintmax_t{0} : size;
    };
    const std::uintmax_t handOver = captured() + static_cast<std::uintmax_t>(1.2 * 44100) * 2 * sizeof(float);
    waitFor([&] { return captured() >= handOver; }, 60s);
    WaitForDeckPreparation();
    {
      auto lock = LockEngine();
      finalPos_ = PlaylistPos;
      currentId_ = Decks[static_cast<size_t>(CurrentDeck)].id;
    }
    lateMixPoints_ = LateMixPoints();
    ReleaseMix();
    EXPECT_TRUE(BASS_Free());
    EXPECT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    std::ifstream in(capture, std::ios::binary);
    std::vector<float> device;
    float sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) device.push_back(sample);
    return device;
  }

  // ExpectBeatMatchedAfterB: the song after B (left channel, after A's 64
  // clicks) lays its 32 intro beats on B's 32 break beats.
  static void ExpectBeatMatchedAfterB(const std::vector<float>& pcm) {
    const auto left = FindClicks(pcm, 0), right = FindClicks(pcm, 1);
    ASSERT_EQ(right.size(), 64u);
    ASSERT_GE(left.size(), 64u + 32u);
    const std::vector<Onset> intro(left.begin() + 64, left.begin() + 96);
    const std::vector<Onset> breakBeats(right.begin() + 32, right.end());
    const auto pairs = PairBeats(intro, breakBeats);
    ASSERT_EQ(pairs.size(), 32u);
    for (const BeatPair& p : pairs) EXPECT_LT(std::abs(p.error), 2.0);
  }

  // ExpectNoOverlapAfterB: B (right channel) plays its whole break alone:
  // no click of the song after it (left channel, after A's 64) sounds before
  // B's last.
  static void ExpectNoOverlapAfterB(const std::vector<float>& pcm) {
    const auto left = FindClicks(pcm, 0), right = FindClicks(pcm, 1);
    ASSERT_EQ(right.size(), 64u);
    ASSERT_GE(left.size(), 64u);
    for (size_t i = 64; i < left.size(); ++i) EXPECT_GT(left[i].frame, right.back().frame) << "click " << i;
  }

  bool skipped_ = false;
  int64_t finalPos_ = 0;
  int64_t currentId_ = 0;
  uint64_t lateMixPoints_ = 0;
};

#define SKIP_WITHOUT_DISK_DRIVER() \
  if (skipped_) GTEST_SKIP() << "SDL has no disk audio driver here"

TEST_F(DuringPlayTest, DatabaseLockedForFiveSeconds) {
  std::thread writer;
  const uint64_t lateBefore = LateMixPoints();
  const auto pcm = PlayWith([&] {
    writer = std::thread([path = Database()] {
      os::SqliteDb db;
      ASSERT_TRUE(db.Open(os::SystemPath(path), os::DbOpenMode::kReadWrite));
      ASSERT_TRUE(db.Exec("BEGIN EXCLUSIVE"));
      ASSERT_TRUE(db.Exec("UPDATE music SET artist='Saving'"));
      std::this_thread::sleep_for(5s);
      ASSERT_TRUE(db.Exec("COMMIT"));
    });
  });
  writer.join();
  SKIP_WITHOUT_DISK_DRIVER();
  ExpectNoDeadAir(pcm, kFloor);
  EXPECT_EQ(finalPos_, 2);
  EXPECT_EQ(currentId_, 3);
  EXPECT_EQ(lateMixPoints_, lateBefore);
  ExpectBeatMatchedAfterB(pcm);
}

TEST_F(DuringPlayTest, DatabaseTruncatedToZeroBytes) {
  const auto pcm = PlayWith([&] { fs::resize_file(Database(), 0); });
  SKIP_WITHOUT_DISK_DRIVER();
  // Nothing can follow B: it plays to its end, and the mix ends there.
  ExpectNoDeadAir(pcm, kFloor);
  EXPECT_EQ(finalPos_, 1);
  EXPECT_EQ(currentId_, 2);
}

TEST_F(DuringPlayTest, DatabaseReplacedBySmallerCopy) {
  const auto pcm = PlayWith([&] {
    const std::string copy = folder_ + "smaller.sqlite";
    fs::copy_file(Database(), copy);
    {
      os::SqliteDb db;
      ASSERT_TRUE(db.Open(os::SystemPath(copy), os::DbOpenMode::kReadWrite));
      ASSERT_TRUE(db.Exec("DELETE FROM music WHERE id IN (1, 4)"));
      ASSERT_TRUE(db.Exec("VACUUM"));
    }
    // Written over the open file in place, as a copy tool does.
    fs::copy_file(copy, Database(), fs::copy_options::overwrite_existing);
  });
  SKIP_WITHOUT_DISK_DRIVER();
  ExpectNoDeadAir(pcm, kFloor);
  EXPECT_EQ(finalPos_, 2);
  EXPECT_EQ(currentId_, 3);
  ExpectBeatMatchedAfterB(pcm);
}

TEST_F(DuringPlayTest, MusicFileDeletedBeforeItsTurn) {
  ::testing::internal::CaptureStderr();
  const auto pcm = PlayWith([&] { fs::remove(musicDir_ + "song3.wav"); });
  const std::string err = ::testing::internal::GetCapturedStderr();
  SKIP_WITHOUT_DISK_DRIVER();
  // (SDL's disk driver writes its own lines there too.)
  EXPECT_NE(err.find("Skipped song 3: file missing\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("Skipped song"), err.rfind("Skipped song")) << err;
  ExpectNoDeadAir(pcm, kFloor);
  // B hands over to D, on the beat.
  EXPECT_EQ(finalPos_, 3);
  EXPECT_EQ(currentId_, 4);
  ExpectBeatMatchedAfterB(pcm);
}

TEST_F(DuringPlayTest, FileOpeningTakesTwoSeconds) {
  g_real_create = BASS_StreamCreateFile;
  g_open_delay = 2s;
  const uint64_t lateBefore = LateMixPoints();
  const auto pcm = PlayWith([] { BASS_StreamCreateFile = SlowCreate; });
  BASS_StreamCreateFile = g_real_create;
  SKIP_WITHOUT_DISK_DRIVER();
  ExpectNoDeadAir(pcm, kFloor);
  EXPECT_EQ(finalPos_, 2);
  EXPECT_EQ(currentId_, 3);
  EXPECT_EQ(lateMixPoints_, lateBefore);
  ExpectBeatMatchedAfterB(pcm);
}

// An opening that outlasts the whole time before B's mix point: the mixing
// thread waits there only briefly (kMixPointWait), then B plays on without a
// transition. The song after it comes in at its intro end, at B's song end
// when it is open by then, else as soon as it is, B playing on meanwhile:
// never silent, and never overlapping B's break.
TEST_F(DuringPlayTest, PreparationLaterThanTheMixPointLetsTheSongPlayOn) {
  struct Case {
    const char* name;
    std::chrono::milliseconds delay;
    double tail;  // seconds of B's file after its end, to play on through
  };
  for (const Case& c : {Case{"open before B's song end", 9500ms, 0}, Case{"open after B's song end", 13000ms, 3.0}}) {
    SCOPED_TRACE(c.name);
    g_real_create = BASS_StreamCreateFile;
    g_open_delay = c.delay;
    const uint64_t lateBefore = LateMixPoints(), missedBefore = MissedMixPoints();
    const auto pcm = PlayWith([] { BASS_StreamCreateFile = SlowCreate; }, c.tail);
    BASS_StreamCreateFile = g_real_create;
    SKIP_WITHOUT_DISK_DRIVER();
    EXPECT_EQ(lateMixPoints_, lateBefore + 1);
    EXPECT_EQ(MissedMixPoints(), missedBefore + 1);
    EXPECT_EQ(finalPos_, 2);
    EXPECT_EQ(currentId_, 3);
    ExpectNoDeadAir(pcm, kFloor);
    ExpectNoOverlapAfterB(pcm);
  }
}

}  // namespace
