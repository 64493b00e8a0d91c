// Tempo detection accuracy, a plain program (not a test): for each test set, the
// share of songs whose tempo, detected over the collection editor's range (the
// 30 s before the middle) and folded as the editor folds it, lies within 0.1 % of
// the known tempo:
// 1. drum styles drawn here (four on the floor, rock backbeat, shuffle, waltz,
//    3+3+2, breakbeat) at nine tempi from 76 to 174 BPM;
// 2. the same played by recorded instruments (the FluidR3 General MIDI sound font
//    through the fluidsynth program);
// 3. rock with a half-time feel (kick on 1, snare on 3) at six tempi from 160 to
//    180 BPM, drawn and recorded;
// 4. bands' recordings from a rhythm game's song packs at their charts' tempo
//    (when the packs are installed);
// 5. the demo collection's 46 full-length songs, WAV and MP3.
// The engine comes from ORVELLO_BENCH_ENGINE (a program folder's un4seen folder),
// else from this build. ORVELLO_BENCH_BRIEF=1 takes three tempi and six demo songs.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/audio_library.h"
#include "platform/os/native_path.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/audio/rhythm_songs.h"
#include "tools/demo_collection/demo_collection.h"

namespace {

namespace fs = std::filesystem;

double Fold(double bpm) { return bpm > 160 ? bpm / 2 : bpm < 80 ? bpm * 2 : bpm; }

// DetectAsTheEditor: the tempo of the file over the editor's range; -1 when none.
float DetectAsTheEditor(const std::string& path) {
  const std::string sys = os::SystemPath(path);
  const HSTREAM s =
      BASS_StreamCreateFile(FALSE, sys.c_str(), 0, 0, BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN);
  if (s == 0) return -1;
  const double length = BASS_ChannelBytes2Seconds(s, BASS_ChannelGetLength(s, BASS_POS_BYTE));
  const float bpm = BASS_FX_BPM_DecodeGet(s, std::max(0.0, length / 2 - 30), length / 2, 0, 0, nullptr, nullptr);
  BASS_StreamFree(s);
  return bpm;
}

struct Tally {
  int songs = 0, within = 0;
  std::vector<std::string> misses;
  void Add(const std::string& name, double truth, float detected) {
    ++songs;
    if (std::abs(Fold(detected) - Fold(truth)) <= 0.001 * Fold(truth)) {
      ++within;
      return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%s: %.3f BPM detected as %.3f", name.c_str(), truth, double(detected));
    misses.push_back(line);
  }
  void Print(const char* set) const {
    std::printf("%-28s %3d of %3d within 0.1 %% (%.1f %%)\n", set, within, songs,
                songs ? 100.0 * within / songs : 0.0);
    for (const std::string& m : misses) std::printf("    miss  %s\n", m.c_str());
  }
};

// Measure: the song drawn, and recorded while the synthesizer works (`why`
// says why not once it failed), each tallied at its tempo. Songs are kept
// between runs: the same files for every engine measured. False when a
// drawn song cannot be written.
bool Measure(const rhythm::Song& song, const std::string& name, const std::string& stem, Tally& drawn,
             Tally& recorded, std::string& why) {
  if (!fs::exists(stem + "-drawn.wav") && !audio_test::WriteAudio(stem + "-drawn.wav", rhythm::SynthSong(song), 44100))
    return false;
  drawn.Add(name, song.bpm, DetectAsTheEditor(stem + "-drawn.wav"));
  if (!why.empty()) return true;
  const std::string folder = fs::path(stem).parent_path().string();
  if (fs::exists(stem + "-recorded.wav") || rhythm::RenderRecorded(song, folder, stem + "-recorded.wav", why))
    recorded.Add(name, rhythm::MidiBpm(song.bpm), DetectAsTheEditor(stem + "-recorded.wav"));
  return true;
}

}  // namespace

int main() {
  const bool brief = std::getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  const char* engine = std::getenv("ORVELLO_BENCH_ENGINE");
  const std::string un4seen = engine ? engine : std::string(ORVELLO_BIN_DIR) + "/un4seen";
  SetLibraryProgram(LibraryProgram::Collection);
  if (LoadBassLibrary(os::SystemPath(un4seen + "/bass.dll")) != 1 ||
      LoadBassFxLibrary(os::SystemPath(un4seen + "/bass_fx.dll")) != 1 ||
      BASS_Init(-1, 44100, 0, nullptr, nullptr) != TRUE) {
    std::printf("the audio engine in %s did not start\n", un4seen.c_str());
    return 1;
  }
  std::printf("Tempo within 0.1 %% after the editor's fold, engine %s\n", un4seen.c_str());
  const fs::path dir = fs::path(ORVELLO_BENCH_TMP) / "tempo";
  fs::create_directories(dir);

  using rhythm::Style;
  const Style styles[] = {Style::kFourOnTheFloor, Style::kRockBackbeat, Style::kShuffle,
                          Style::kWaltz,          Style::kTresillo,     Style::kBreakbeat};
  std::vector<double> tempi = {76, 95, 104, 122, 128, 142, 150, 170, 174};
  if (brief) tempi = {95, 128, 170};

  Tally drawn, recorded;
  std::string why;
  for (Style style : styles) {
    for (double bpm : tempi) {
      const std::string name = std::string(rhythm::StyleName(style)) + " " + std::to_string(int(bpm));
      const std::string stem = (dir / (std::to_string(int(style)) + "-" + std::to_string(int(bpm)))).string();
      if (!Measure({style, bpm, 70}, name, stem, drawn, recorded, why)) return 1;
    }
  }
  drawn.Print("drum styles, drawn");
  if (why.empty())
    recorded.Print("drum styles, recorded");
  else
    std::printf("drum styles, recorded: not measured (%s)\n", why.c_str());

  Tally rock_drawn, rock_recorded;
  std::vector<double> rock_tempi = {160.5, 163, 166.6, 170, 174.3, 180};
  if (brief) rock_tempi = {163, 174.3};
  for (double bpm : rock_tempi) {
    char name[64];
    std::snprintf(name, sizeof name, "half-time rock %.1f", bpm);
    const std::string stem = (dir / ("rock-" + std::to_string(int(bpm * 10)))).string();
    if (!Measure({Style::kHalfTimeRock, bpm, 70}, name, stem, rock_drawn, rock_recorded, why)) return 1;
  }
  rock_drawn.Print("half-time rock, drawn");
  if (why.empty())
    rock_recorded.Print("half-time rock, recorded");
  else
    std::printf("half-time rock, recorded: not measured (%s)\n", why.c_str());

  const std::vector<rhythm::ChartedSong> charted = rhythm::ChartedSongs(why);
  if (charted.empty()) {
    std::printf("charted rock recordings: not measured (%s)\n", why.c_str());
  } else {
    Tally bands;
    for (const rhythm::ChartedSong& song : charted) bands.Add(song.name, song.bpm, DetectAsTheEditor(song.audio));
    bands.Print("charted rock recordings");
  }

  demo::DemoOptions options;
  options.out_folder = (dir / "demo").string();
  options.songs = brief ? 6 : 46;
  options.body_beats = 0;
  options.mp3 = true;
  options.jingles = 0;
  options.sleeve_size = 32;
  options.replace = true;
  demo::DemoCollection c;
  std::string error;
  if (!demo::GenerateDemoCollection(options, c, error)) {
    std::printf("demo songs: not measured (%s)\n", error.c_str());
  } else {
    Tally songs;
    for (const demo::SongPlan& song : c.songs) {
      const std::string path = os::NativePath(c.roots.music + song.folder + "\\" + song.FileName());
      songs.Add(song.FileName(), 60.0 * demo::kTicksPerSecond / double(song.period_ticks), DetectAsTheEditor(path));
    }
    songs.Print("demo collection songs");
  }
  BASS_Free();
  return 0;
}
