// Rendering a mix to MP3 against lame alone, a plain timing program (not a
// test). A generated collection is mixed as an id-list mix of about one hour
// (ORVELLO_BENCH_BRIEF=1: about three minutes), then, side by side:
//  1. the render with a stand-in encoder that only stores its input: the
//     cost of the mixing, and the PCM of the mix;
//  2. lame alone encoding that PCM from the file, fed through a pipe;
//  3. the render into lame, as "Save" runs it.
// Target: the render takes at most 1.10 x lame's time (the mixing costs almost
// nothing next to the encoder). The render's fixed 500 ms start check is
// reported apart and left out of the ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "platform/os/native_path.h"
#include "platform/os/process.h"
#include "player/mix/new_mix.h"
#include "player/mix/render_mix.h"
#include "player/program/command_line.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/song_database.h"
#include "tools/demo_collection/demo_collection.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// RenderOnce: prepares the mix as a new mix does and renders it into `file`;
// the seconds from the encoder's start check to the finished file, or a
// negative value when the encoder did not start.
double RenderOnce(const std::string& file) {
  StartNewMix();
  const auto checkStart = Clock::now();
  if (!StartRender(os::SystemPath(file))) return -1;
  std::printf("  start check %.2f s\n", Since(checkStart));
  const auto start = Clock::now();
  std::thread render(RenderMixThread);
  render.join();
  FinishRender();
  return Since(start);
}

// LameAlone: lame encoding the raw PCM file, fed through its input pipe.
double LameAlone(const std::string& raw, const std::string& mp3) {
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> block(1 << 16);
  os::ChildProcess lame;
  os::ProcessOptions options;
  options.input_pipe = true;
  const auto start = Clock::now();
  if (!lame.Start({"lame", "-r", "-s", "44.1", "-m", "j", "-b", "320", "-", mp3}, options)) return -1;
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    if (!lame.WriteInput(std::string_view(block.data(), static_cast<size_t>(in.gcount())))) break;
  }
  lame.Wait();
  return Since(start);
}

}  // namespace

int main() {
  const bool brief = std::getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  const std::string dir = std::string(ORVELLO_BENCH_TMP) + "/render/";
  fs::create_directories(dir + "bin");
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::ofstream(dir + "bin/lame") << "#!/bin/sh\nfor last; do :; done\nexec cat > \"$last\"\n";
  fs::permissions(dir + "bin/lame", fs::perms::owner_all);

  // Four songs of about forty seconds of mix each; the id list repeats them.
  demo::DemoOptions options;
  options.out_folder = dir + "collection";
  options.songs = 4;
  options.body_beats = 96;
  options.mp3 = false;
  options.jingles = 0;
  options.sleeve_size = 16;
  options.replace = true;
  demo::DemoCollection collection;
  std::string error;
  if (!demo::GenerateDemoCollection(options, collection, error)) {
    std::fprintf(stderr, "collection: %s\n", error.c_str());
    return 1;
  }
  const int entries = brief ? 3 : 90;
  std::string ids;
  for (int i = 0; i < entries; ++i) ids += (i ? "," : "") + std::to_string(i % 4 + 1);

  const std::string audio = os::SystemPath(ORVELLO_BIN_DIR) + "\\un4seen\\";
  if (LoadBassLibrary(audio + "bass.dll") != 1 || LoadBassMixLibrary(audio + "bassmix.dll") != 1 ||
      LoadBassEncLibrary(audio + "bassenc.dll") != 1 || LoadBassFxLibrary(audio + "bass_fx.dll") != 1) {
    std::fprintf(stderr, "the audio engine is not built\n");
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!BASS_Init(-1, 44100, 0, nullptr, nullptr)) return 1;
  ResetPlayerState();
  ResetPathConfig();
  PathConfig.MusicPath = collection.roots.music;
  MixSettings = MixSettingsAtStartup();
  MixSettings.MixSequence = ids;
  MixSettings.Damp = 1;
  MixSettings.BeatFilter = 1;
  if (!OpenSongDatabase(collection.data_folder + "database.sqlite")) return 1;
  ReadDbBpmBounds();

  std::printf("render with a stand-in encoder that stores the PCM:\n");
  setenv("PATH", (dir + "bin:" + oldPath).c_str(), 1);
  const std::string raw = dir + "mix.raw";
  const double mixing = RenderOnce(raw);
  setenv("PATH", oldPath.c_str(), 1);
  const double seconds = static_cast<double>(fs::file_size(raw)) / 4.0 / 44100.0;
  std::printf("  %.1f min of mix in %.2f s (%.0f x real time)\n", seconds / 60, mixing, seconds / mixing);

  std::printf("lame alone on that PCM from the file:\n");
  const double lame = LameAlone(raw, dir + "lame.mp3");
  std::printf("  %.2f s\n", lame);
  fs::remove(raw);

  std::printf("render into lame:\n");
  const double render = RenderOnce(dir + "render.mp3");
  std::printf("  %.2f s\n", render);
  if (mixing < 0 || lame <= 0 || render < 0) {
    std::fprintf(stderr, "a run failed (is lame installed?)\n");
    return 1;
  }
  std::printf("render / lame alone = %.3f (target 1.10 or less)\n", render / lame);
  CloseSongDatabase();
  BASS_Free();
  return 0;
}
