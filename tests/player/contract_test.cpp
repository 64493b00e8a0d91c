// The player's contracts that asserts check: the deck records are reached
// with the engine lock held, and the song database is neither opened nor
// prepares a statement on the engine's mixing thread, which the engine itself
// names to the player.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/audio_library.h"
#include "platform/os/native_path.h"
#include "player/program/player_state.h"
#include "player/songs/song_database.h"
#include "live_player.h"

namespace {

// WriteSilentWav: `seconds` of 16-bit stereo silence at 44100 Hz.
void WriteSilentWav(const std::filesystem::path& path, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(seconds * 44100);
  const uint32_t bytes = frames * 4;
  std::ofstream out(path, std::ios::binary);
  auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  put32(36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(16);
  put16(1);
  put16(2);
  put32(44100);
  put32(44100 * 4);
  put16(4);
  put16(16);
  out.write("data", 4);
  put32(bytes);
  const std::vector<char> silence(bytes, 0);
  out.write(silence.data(), bytes);
}

// RunOnMixingThread: plays a silent file on the device and runs `call` from a
// mix-time position callback, where the engine's mixing thread runs the
// player's transition callbacks. Waits for the call to end (the silence is
// long enough for any loaded machine to reach the position).
void RunOnMixingThread(const std::filesystem::path& dir, std::function<void()> call) {
  ASSERT_NO_FATAL_FAILURE(LoadAudioEngine());
  const BOOL started = BASS_Init(-1, 44100, 0, nullptr, nullptr);
  ASSERT_TRUE(started);
  std::filesystem::create_directories(dir);
  const std::filesystem::path wav = dir / "silence.wav";
  WriteSilentWav(wav, 120);
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, os::SystemPath(wav.string()).c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  struct Job {
    std::function<void()> call;
    std::atomic<bool> done{false};
  } job{std::move(call)};
  SYNCPROC* const run = [](HSYNC, DWORD, DWORD, void* user) {
    auto* j = static_cast<Job*>(user);
    j->call();
    j->done = true;
  };
  ASSERT_NE(BASS_ChannelSetSync(stream, BASS_SYNC_MIXTIME | BASS_SYNC_POS, BASS_ChannelSeconds2Bytes(stream, 0.05),
                                run, &job),
            0u);
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  while (!job.done && BASS_ChannelIsActive(stream) == BASS_ACTIVE_PLAYING) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  (void)BASS_StreamFree(stream);  // the test ends either way
  (void)BASS_Free();
  ASSERT_TRUE(job.done);
}

TEST(PlayerContracts, TheEngineNamesItsMixingThread) {
  if (!AudioEngineBuilt()) GTEST_SKIP() << "the audio engine is not built";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::filesystem::path dir = LiveTestFolder("contract");
  EXPECT_FALSE(OnMixingThread());
  bool inCallback = false;
  ASSERT_NO_FATAL_FAILURE(RunOnMixingThread(dir, [&] { inCallback = OnMixingThread(); }));
  EXPECT_TRUE(inCallback);
  EXPECT_FALSE(OnMixingThread());
}

#ifdef NDEBUG
TEST(PlayerContracts, AssertsAreCompiledOut) { GTEST_SKIP() << "this build compiles its asserts out"; }
#else
TEST(PlayerContracts, DeckRecordsNeedTheEngineLock) {
  ResetPlayerState();
  {
    auto lock = LockEngine();
    EXPECT_EQ(&CurrentDeckRecord(), &Decks[0]);
    EXPECT_EQ(&IncomingDeckRecord(), &Decks[1]);
  }
  EXPECT_DEATH((void)CurrentDeckRecord(), "EngineLockHeld");
  EXPECT_DEATH((void)IncomingDeckRecord(), "EngineLockHeld");
}

TEST(PlayerContracts, TheSongDatabaseNeverOpensOrPreparesOnTheMixingThread) {
  if (!AudioEngineBuilt()) GTEST_SKIP() << "the audio engine is not built";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The child that is to die starts the test program afresh, so no thread of
  // this process (the engine's) is forked along.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::filesystem::path dir = LiveTestFolder("contract");
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"song database", [] { (void)OpenSongDatabase("database.sqlite"); }},
      {"kept statement", [] { (void)QuerySongRowById(1); }},
      {"statement", [] { (void)QueryFirstSongRow("SELECT COUNT(*) FROM music"); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_DEATH(RunOnMixingThread(dir, call), "OnMixingThread");
  }
}
#endif

}  // namespace
