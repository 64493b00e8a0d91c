// Adding a song's file in the collection editor, a plain program (not a test):
// the "..." button's whole work on a 5-minute 320 kbit/s MP3 against the mpg123
// program decoding the file to nowhere (aim: 1.3 x or less), medians of alternating
// rounds; then the same steps one by one, the best of five: the probe with its
// format check, the waveform, the four tags and the tempo detection on the
// waveform's decoded copy. ORVELLO_BENCH_BRIEF=1 runs once on a 1-minute MP3.
#include <sndfile.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "collection/audio_import.h"
#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/record_actions.h"
#include "common/app_folder.h"
#include "common/audio_library.h"
#include "platform/gui/gui.h"
#include "platform/os/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double CpuMs() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return (double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec)) /
         1000.0;
}

// WriteSong: a stereo WAV of `seconds` at 126 BPM, kick, hat and a bass tone,
// written a second at a time.
bool WriteSong(const std::string& path, int seconds) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const double period = 60.0 / 126 * 44100;
  std::vector<short> buf(2 * 44100);
  std::uint32_t noise = 1;
  for (int s = 0; s < seconds; ++s) {
    for (int i = 0; i < 44100; ++i) {
      const double n = double(s) * 44100 + i;
      const double inBeat = std::fmod(n, period) / 44100, inOff = std::fmod(n + period / 2, period) / 44100;
      noise = noise * 1664525u + 1013904223u;
      const double v = 0.6 * std::exp(-inBeat * 12) * std::sin(2 * M_PI * 55 * inBeat * (1 + std::exp(-inBeat * 40))) +
                       0.1 * std::exp(-inOff * 60) * (double(noise >> 8) / 8388608.0 - 1) +
                       0.1 * std::sin(2 * M_PI * 110 * n / 44100);
      buf[2 * size_t(i)] = buf[2 * size_t(i) + 1] = short(std::lround(v * 20000));
    }
    sf_writef_short(f, buf.data(), 44100);
  }
  return sf_close(f) == 0;
}

// ProgramTiming: `args` run as a child process to its end: wall-clock and CPU times.
struct Timing;
Timing ProgramTiming(const std::vector<std::string>& args);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Timing {
  double wall = 1e30, cpu = 1e30;
};

// Best: the best wall-clock and CPU times of `runs` calls.
Timing Best(int runs, const std::function<void()>& work) {
  Timing t;
  for (int r = 0; r < runs; ++r) {
    const double c0 = CpuMs();
    const auto w0 = Clock::now();
    work();
    t.wall = std::min(t.wall, std::chrono::duration<double, std::milli>(Clock::now() - w0).count());
    t.cpu = std::min(t.cpu, CpuMs() - c0);
  }
  return t;
}

Timing ProgramTiming(const std::vector<std::string>& args) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  const auto w0 = Clock::now();
  const auto r = os::RunProcess(args);
  Timing t;
  t.wall = std::chrono::duration<double, std::milli>(Clock::now() - w0).count();
  getrusage(RUSAGE_CHILDREN, &after);
  if (!r.started || r.exit_code != 0) std::printf("  (%s did not run)\n", args[0].c_str());
  auto us = [](const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  };
  t.cpu = (us(after) - us(before)) / 1000.0;
  return t;
}

void Report(const char* what, const Timing& t) { std::printf("%-34s %8.1f ms  (CPU %8.1f ms)\n", what, t.wall, t.cpu); }

}  // namespace

int main() {
  const bool brief = std::getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  const int seconds = brief ? 60 : 300;
  const int runs = brief ? 1 : 5;
  const fs::path dir = fs::path(ORVELLO_BENCH_TMP) / "import";
  fs::create_directories(dir / "music");
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "un4seen");
  for (const auto& e : fs::directory_iterator(fs::path(ORVELLO_BIN_DIR) / "un4seen"))
    fs::copy(e.path(), dir / "un4seen" / e.path().filename(), fs::copy_options::overwrite_existing);
  std::ofstream(dir / "data" / "config.txt") << "MusicPath: " << (dir / "music").string() << "\r\n";
  const fs::path mp3 = dir / "music" / ("song-" + std::to_string(seconds) + ".mp3");
  if (!fs::exists(mp3)) {
    const fs::path wav = dir / "song.wav";
    const auto lame = WriteSong(wav.string(), seconds)
                          ? os::RunProcess({"lame", "--quiet", "-b", "320", "--cbr", wav.string(), mp3.string()})
                          : os::ProcessResult{};
    fs::remove(wav);
    if (lame.exit_code != 0) {
      std::fprintf(stderr, "could not make the MP3 (lame missing?)\n");
      return 1;
    }
  }
  const std::string path = ToBackslashes(mp3.string());
  // Every open dialog answers with the song.
  const fs::path script = dir / "answers.txt";
  {
    std::ofstream out(script);
    for (int i = 0; i < (brief ? 1 : 9); ++i) out << path << "\n";
  }
  setenv("ORVELLO_UI_SCRIPT", script.c_str(), 1);
  if (collection::StartCollection(ToBackslashes(dir.string() + "/"), collection::AudioStart::kLoad) !=
      collection::StartOutcome::kRunning) {
    std::fprintf(stderr, "the editor did not start\n");
    return 1;
  }

  // The whole import in alternating rounds with the mpg123 program decoding the file to
  // nowhere (one decode of the file): medians, and the median of each round's ratio.
  const int rounds = brief ? 1 : 9;  // as many answers as the script holds
  std::printf("Import of a %d-second MP3 (320 kbit/s), median of %d alternating rounds\n", seconds, rounds);
  bool allImported = true;
  std::vector<double> importWall, importCpu, decodeWall, decodeCpu, wallRatio, cpuRatio;
  for (int i = 0; i < rounds; ++i) {
    const Timing d = ProgramTiming({"mpg123", "-q", "-t", mp3.string()});
    const Timing t = Best(1, [&] {
      // A new record: no replace question, the dialog answers at once.
      collection::NewRecordMode = true;
      gui::SetGadgetText(collection::kFileField, "");
      collection::ChooseAudioFile(0);
      allImported = allImported && gui::GetGadgetText(collection::kFileField) == path;
    });
    importWall.push_back(t.wall);
    importCpu.push_back(t.cpu);
    decodeWall.push_back(d.wall);
    decodeCpu.push_back(d.cpu);
    wallRatio.push_back(t.wall / d.wall);
    cpuRatio.push_back(t.cpu / d.cpu);
  }
  std::printf("%-34s %8.1f ms  (CPU %8.1f ms)\n", "whole import (\"...\" button)", Median(importWall), Median(importCpu));
  std::printf("%-34s %8.1f ms  (CPU %8.1f ms)\n", "mpg123 -t (one decode)", Median(decodeWall), Median(decodeCpu));
  std::printf("%-34s %8.2f x   (CPU %8.2f x)   aim: 1.3 x or less\n", "ratio", Median(wallRatio), Median(cpuRatio));
  if (!allImported) std::printf("  (a run did not import the file)\n");
  std::printf("%-34s %s BPM\n", "  detected tempo", gui::GetGadgetText(collection::kBpmField).c_str());
  HSTREAM probe = 0;
  Report("  probe and format check", Best(runs, [&] {
            if (probe) BASS_StreamFree(probe);
            probe = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_UNICODE);
            BASS_CHANNELINFO info{};
            BASS_ChannelGetInfo(probe, &info);
          }));
  Report("  waveform", Best(runs, [&] { collection::LoadWaveform(path); }));
  Report("  four tags", Best(runs, [&] {
            for (const char* f : {"%ARTI", "%TITL", "%YEAR", "%GNRE"}) TAGS_Read(probe, f);
          }));
  const double length = BASS_ChannelBytes2Seconds(probe, BASS_ChannelGetLength(probe, BASS_POS_BYTE));
  Report("  tempo detection (30 s)", Best(runs, [&] {
            const HSTREAM copy = collection::OpenDecodedCopyStream();
            BASS_FX_BPM_DecodeGet(copy, std::max(0.0, length / 2 - 30), length / 2, 0, 0, nullptr, nullptr);
            BASS_StreamFree(copy);
          }));
  BASS_StreamFree(probe);
  collection::CloseCollection(collection::AudioStart::kLoad);
  return 0;
}
