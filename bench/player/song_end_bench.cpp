// The longest time the mixing thread spends inside one song-end callback,
// on the demo collection (full-length songs, a third of them MP3) played as
// an ID-list mix through the real audio engine on the dummy output: each
// song is moved (as the position slider does) to just before its mix point,
// then to just before its song end, and the song end runs on the engine's
// mixing thread, timed by a trampoline around it. Target: under 1 ms.
//
// Reported: the callback's longest and mean wall time, its longest CPU time
// on the mixing thread (which tells its own work from time the machine gave
// to others), and the time from the hand-over to the prepared next deck (the
// query, the row, the file's opening and pre-scan, the arming: the work a
// song end without the preparation thread did on the mixing thread).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "platform/os/native_path.h"
#include "player/mix/deck_preparation.h"
#include "player/settings/mix_settings.h"
#include "player/mix/new_mix.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/songs/song_database.h"
#include "player/songs/song_check.h"
#include "player/mix/song_end.h"
#include "tools/demo_collection/demo_collection.h"

namespace {

using Clock = std::chrono::steady_clock;

// ThreadCpuMicros: CPU time this thread has used. Beside the wall time it
// tells the callback's own work from the time the machine gave to others.
double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The demo collection: the one tools/demo.sh made in the program folder
// (build/bin, with its media in demo/), else one made the same way (seed 1)
// once per build folder; a brief run makes do with 16 of the demo's songs
// cut short, without jingles, some 80 MB instead of 800. The system path of
// its data folder, "" with `error` set when it cannot be made.
std::string DemoDataFolder(bool brief, std::string& error) {
  const std::filesystem::path program = ORVELLO_BIN_DIR;
  if (!brief && std::filesystem::is_directory(program / "demo") &&
      std::filesystem::exists(program / "data" / "database.sqlite")) {
    return os::SystemPath((program / "data").string() + "/");
  }
  const std::filesystem::path dir =
      std::filesystem::path(ORVELLO_BENCH_TMP) / (brief ? "song-end-short-demo" : "song-end-demo");
  if (!std::filesystem::exists(dir / "data" / "database.sqlite")) {
    demo::DemoOptions options;
    options.out_folder = dir.string();
    options.seed = 1;
    options.replace = true;
    if (brief) {
      options.songs = 16;
      options.body_beats = 8;
      options.jingles = 0;
      options.sleeve_size = 16;
    }
    demo::DemoCollection collection;
    if (!demo::GenerateDemoCollection(options, collection, error)) return {};
  }
  return os::SystemPath((dir / "data").string() + "/");
}

bool StartEngine() {
  const std::string audio = os::SystemPath(std::string(ORVELLO_BIN_DIR) + "/un4seen/");
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  return LoadBassLibrary(audio + "bass.dll") == 1 && LoadBassMixLibrary(audio + "bassmix.dll") == 1 &&
         LoadBassEncLibrary(audio + "bassenc.dll") == 1 && LoadBassFxLibrary(audio + "bass_fx.dll") == 1 &&
         BASS_Init(-1, 44100, 0, nullptr, nullptr);
}

// The song ends as the playing mixer's thread runs them: the transition
// engine arms OnSongEndSync through BASS_Mixer_ChannelSetSync, which here
// arms a timing trampoline around it instead.
BASS_Mixer_ChannelSetSync_Proc* g_real_set_sync = nullptr;
std::mutex g_times_mutex;
std::vector<std::pair<double, double>> g_times;  // wall, CPU (microseconds) of each song end that handed over

void TimedSongEnd(HSYNC handle, DWORD channel, DWORD data, void* user) {
  const int64_t before = [] {
    auto lock = LockEngine();
    return PlaylistPos;
  }();
  const double c0 = ThreadCpuMicros();
  const auto t0 = Clock::now();
  OnSongEndSync(handle, channel, data, user);
  const double wall = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  const double cpu = ThreadCpuMicros() - c0;
  auto lock = LockEngine();
  if (PlaylistPos != before) {
    std::lock_guard<std::mutex> times(g_times_mutex);
    g_times.emplace_back(wall, cpu);
  }
}

HSYNC TimingSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
  return g_real_set_sync(handle, type, param, proc == &OnSongEndSync ? &TimedSongEnd : proc, user);
}

// WaitUntil: polls `done` for up to 10 s.
template <typename Done>
bool WaitUntil(Done done) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// SeekCurrentTo: the current song to `seconds` of its file, as the position
// slider moves it.
void SeekCurrentTo(double seconds) {
  uint32_t stream = 0;
  {
    auto lock = LockEngine();
    stream = Decks[static_cast<size_t>(CurrentDeck)].channel;
  }
  BASS_Mixer_ChannelSetPosition(stream, BASS_ChannelSeconds2Bytes(stream, seconds), BASS_POS_BYTE);
}

void BM_SongEndCallback(benchmark::State& state) {
  std::string error;
  const bool brief = std::getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  const std::string data = DemoDataFolder(brief, error);
  if (data.empty()) {
    state.SkipWithError(("demo collection: " + error).c_str());
    return;
  }
  if (!StartEngine()) {
    state.SkipWithError("the audio engine is not built");
    return;
  }
  g_real_set_sync = BASS_Mixer_ChannelSetSync;
  BASS_Mixer_ChannelSetSync = TimingSetSync;
  ResetPlayerState();
  ResetPathConfig();
  ReadOrCreateConfig(data + "config.txt");
  OpenSongDatabase(data + "database.sqlite");
  ReadDbBpmBounds();
  const int64_t songs = QueryFirstSongRow("SELECT COUNT(*) FROM music").Integer(0);
  MixSettings = MixSettingsAtStartup();
  MixSettings.Broadcast = 0;
  std::string list;
  for (int64_t i = 1; i <= songs; ++i) list += (list.empty() ? "" : ",") + std::to_string(i);
  MixSettings.MixSequence = list;
  const int64_t ends = state.range(0);

  double prepLongest = 0, prepTotal = 0;
  int64_t preparations = 0;
  {
    std::lock_guard<std::mutex> times(g_times_mutex);
    g_times.clear();
  }
  for (auto _ : state) {
    StartNewMix();
    uint32_t mixer = 0;
    int64_t rows = 0;
    {
      auto lock = LockEngine();
      mixer = MixerHandle;
      rows = PlaylistRowCount;
    }
    if (!BASS_ChannelPlay(mixer, FALSE)) {
      state.SkipWithError("the mix does not play");
      break;
    }
    for (int64_t row = 1; row < rows && row <= ends; ++row) {
      SongRecord current;
      {
        auto lock = LockEngine();
        current = Decks[static_cast<size_t>(CurrentDeck)];
      }
      SeekCurrentTo(current.breakstart - 0.05);
      if (!WaitUntil([] { return MixingFlag.load() == 1; })) break;
      {
        // As on the last pass of the song's break loop: the song end hands over.
        auto lock = LockEngine();
        BreakLoopCount = kMaxLoopRepeat;
      }
      SeekCurrentTo(current.breakend + current.breakcontinue - 0.1);
      const auto t0 = Clock::now();
      if (!WaitUntil([row] {
            auto lock = LockEngine();
            return PlaylistPos == row;
          })) {
        break;
      }
      WaitForDeckPreparation();
      // From the hand-over's notice to the prepared deck: an upper bound of
      // the preparation, which used to run inside the callback.
      const double preparation = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      prepLongest = std::max(prepLongest, preparation);
      prepTotal += preparation;
      ++preparations;
    }
    BASS_ChannelPause(mixer);
  }
  std::vector<std::pair<double, double>> times;
  {
    std::lock_guard<std::mutex> lock(g_times_mutex);
    times = g_times;
  }
  double longest = 0, cpuLongest = 0, total = 0;
  for (const auto& [wall, cpu] : times) {
    longest = std::max(longest, wall);
    cpuLongest = std::max(cpuLongest, cpu);
    total += wall;
  }
  state.counters["song_ends"] = static_cast<double>(times.size());
  state.counters["callback_max_us"] = longest;
  state.counters["callback_cpu_max_us"] = cpuLongest;
  state.counters["callback_mean_us"] = times.empty() ? 0 : total / static_cast<double>(times.size());
  state.counters["preparation_max_ms"] = prepLongest;
  state.counters["preparation_mean_ms"] = preparations > 0 ? prepTotal / static_cast<double>(preparations) : 0;
  BASS_Mixer_ChannelSetSync = g_real_set_sync;
  ClosePlayer();
}

}  // namespace

int main(int argc, char** argv) {
  const bool brief = std::getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  benchmark::RegisterBenchmark("SongEnd/demoCollection", BM_SongEndCallback)
      ->Arg(brief ? 12 : 1000)  // song ends per mix (the whole playlist unless brief)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(brief ? 1 : 2);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
