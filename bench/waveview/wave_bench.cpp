// Waveform view timings, a plain program (not a test):
// 1. memory: the process's peak resident size grows by about one decoded copy when an
//    hour-long file is loaded;
// 2. a Scale step (redraw of the whole hour) and zoom in, out and full on it;
// 3. loading a 10-minute MP3 against the mpg123 program decoding it to nowhere, one
//    load after another, and into new memory after the view let its copy go.
// ORVELLO_BENCH_BRIEF=1 uses a 6-minute long file and a 1-minute MP3.
#include <sndfile.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "common/audio_library.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "platform/os/process.h"
#include "waveview/wave_view.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// CpuMs: the process's CPU time, so that other work on a shared machine does not count.
double CpuMs() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return (double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec)) /
         1000.0;
}

double PeakMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_maxrss) / 1024.0;
}

// WriteMusic: a stereo WAV of `seconds` with a beat and a chord, written a second at a
// time so that writing it takes no memory.
bool WriteMusic(const std::string& path, int seconds) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<short> buf(2 * 44100);
  std::uint32_t noise = 1;
  for (int s = 0; s < seconds; ++s) {
    for (int i = 0; i < 44100; ++i) {
      const double t = double(s) + double(i) / 44100.0;
      const double beat = std::exp(-30.0 * std::fmod(t, 0.5)) * std::sin(2 * std::numbers::pi * 55 * t);
      noise = noise * 1664525u + 1013904223u;
      const double hiss = (double(noise >> 16) / 65536.0 - 0.5) * 0.1;
      const double l = 0.5 * beat + 0.2 * std::sin(2 * std::numbers::pi * 440 * t) + hiss;
      const double r = 0.5 * beat + 0.2 * std::sin(2 * std::numbers::pi * 554 * t) + hiss;
      buf[2 * i] = short(std::clamp(l, -1.0, 1.0) * 32000);
      buf[2 * i + 1] = short(std::clamp(r, -1.0, 1.0) * 32000);
    }
    sf_writef_short(f, buf.data(), 44100);
  }
  return sf_close(f) == 0;
}

// Host: a window with the controls the view uses, at the collection editor's places.
void OpenHost() {
  gui::OpenWindow(1, 0, 0, 730, 720, "bench", gui::kWindowNormal | gui::kWindowInvisible);
  gui::TextGadget(2, 70, 230, 110, 30, "");
  const int labels[] = {20, 22, 23, 24, 25, 26, 27};
  for (int l : labels) gui::LabelGadget(l, 10, 670, 80, 25, "00:00.0000");
  for (int b : {17, 18, 19, 21, 44, 45, 47, 56}) gui::ButtonGadget(b, 10, 610, 50, 30, b == 19 ? "Play" : "");
  gui::ComboGadget(33, 60, 640, 110, 30);
  gui::CanvasGadget(43, 10, 400, 710, 220);
  gui::TrackBarGadget(49, 570, 610, 150, 30, 48, 175);
  WaveViewHost h;
  h.window = 1;
  h.canvas = 43;
  h.fileField = 2;
  h.cursorLabel = 20;
  h.selectionLengthLabel = 22;
  h.viewLengthLabel = 23;
  h.selectionEndLabel = 24;
  h.viewEndLabel = 25;
  h.selectionBeginLabel = 26;
  h.viewBeginLabel = 27;
  h.zoomToSelectionButton = 17;
  h.zoomFullButton = 18;
  h.playButton = 19;
  h.markerAddButton = 21;
  h.zoomOutButton = 44;
  h.markerDeleteButton = 45;
  h.zoomInButton = 47;
  h.saveButton = 56;
  h.markerCombo = 33;
  h.scaleTrackBar = 49;
  AttachWaveView(h);
}

double LoadMs(const std::string& file) {
  gui::SetGadgetText(2, os::SystemPath(file));
  ResetWaveLabels();
  const auto a = Clock::now();
  LoadWaveform();
  return Ms(a, Clock::now());
}

void Pump() {
  while (gui::PollEvent() != gui::kEventNone) {
  }
}

// ProgramCpuMs: `args` run as a child process to its end: its CPU time and, in `wallMs`,
// its wall-clock time.
double ProgramCpuMs(const std::vector<std::string>& args, double& wallMs) {
  rusage before{}, after{};
  getrusage(RUSAGE_CHILDREN, &before);
  const auto a = Clock::now();
  const auto r = os::RunProcess(args);
  wallMs = Ms(a, Clock::now());
  getrusage(RUSAGE_CHILDREN, &after);
  if (!r.started || r.exit_code != 0) std::printf("  (%s did not run)\n", args[0].c_str());
  auto us = [](const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  };
  return (us(after) - us(before)) / 1000.0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename Run>
double BestOf(int n, Run run) {
  double best = 1e300;
  for (int i = 0; i < n; ++i) best = std::min(best, run());
  return best;
}

}  // namespace

int main() {
  const bool brief = std::getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  const int longSeconds = brief ? 6 * 60 : 60 * 60;
  const int mp3Seconds = brief ? 60 : 10 * 60;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path dir = fs::path(ORVELLO_BENCH_TMP) / "waveview";
  fs::create_directories(dir);

  SetLibraryProgram(LibraryProgram::Collection);
  if (LoadBassLibrary(os::SystemPath(ORVELLO_BIN_DIR) + "\\un4seen\\bass.dll") != 1 ||
      BASS_Init(-1, 44100, 0, nullptr, nullptr) != TRUE) {
    std::printf("the audio engine did not start\n");
    return 1;
  }
  gui::EnsureApplication();
  OpenHost();

  // ORVELLO_BENCH_PART=mp3 runs part 3 alone.
  const char* part = std::getenv("ORVELLO_BENCH_PART");
  const bool mp3Only = part != nullptr && std::string(part) == "mp3";
  if (!mp3Only) {
    // 1-2: the long file.
    const std::string longWav = (dir / ("long_" + std::to_string(longSeconds) + ".wav")).string();
    if (!fs::exists(longWav) && !WriteMusic(longWav, longSeconds)) return 1;
    const double before = PeakMb();
    const double longLoad = LoadMs(longWav);
    const double after = PeakMb();
    const double decodedMb = double(WaveView.pcmBytes) / (1024.0 * 1024.0);
    std::printf("long file: %d min, decoded copy %.0f MB, load %.0f ms\n", longSeconds / 60, decodedMb, longLoad);
    std::printf("  peak resident size: %.0f MB before the load, %.0f MB after (+%.0f MB = %.2f decoded copies)\n",
                before, after, after - before, (after - before) / decodedMb);

    const double scaleMs = BestOf(5, [] {
      gui::SetGadgetState(49, gui::GetGadgetState(49) == 100 ? 101 : 100);
      const auto a = Clock::now();
      OnScaleChange();
      Pump();
      return Ms(a, Clock::now());
    });
    gui::SetGadgetText(20, "30:00.0000");
    double zoomInMs = 0, zoomOutMs = 0, zoomFullMs = 0;
    for (int i = 0; i < 3; ++i) {
      auto a = Clock::now();
      OnZoomInButton();
      zoomInMs = i == 0 ? Ms(a, Clock::now()) : std::min(zoomInMs, Ms(a, Clock::now()));
      a = Clock::now();
      ZoomOut();
      zoomOutMs = i == 0 ? Ms(a, Clock::now()) : std::min(zoomOutMs, Ms(a, Clock::now()));
      a = Clock::now();
      ZoomFull();
      zoomFullMs = i == 0 ? Ms(a, Clock::now()) : std::min(zoomFullMs, Ms(a, Clock::now()));
    }
    std::printf("  Scale step %.1f ms, zoom in %.1f ms, zoom out %.1f ms, zoom full %.1f ms (best; aim: under 50 ms)\n",
                scaleMs, zoomInMs, zoomOutMs, zoomFullMs);
    ResetWaveView();
    if (!brief) fs::remove(longWav);  // 600 MB are not kept between runs
  }

  // 3: the MP3.
  const std::string mp3 = (dir / ("song_" + std::to_string(mp3Seconds) + ".mp3")).string();
  if (!fs::exists(mp3)) {
    const std::string wav = (dir / "song.wav").string();
    if (!WriteMusic(wav, mp3Seconds)) return 1;
    const auto r = os::RunProcess({"lame", "--quiet", "-b", "320", "--cbr", wav, mp3});
    fs::remove(wav);
    if (!r.started || r.exit_code != 0) {
      std::printf("lame could not make the MP3\n");
      return 1;
    }
  }
  // Alternating rounds against the mpg123 program decoding the file to nowhere; medians
  // of wall-clock and CPU times, and of the ratio of each round's pair.
  const int rounds = brief ? 3 : 9;
  std::vector<double> loadWall, loadCpu, progWall, progCpu, wallRatio, cpuRatio;
  for (int i = 0; i < rounds; ++i) {
    double wall = 0;
    const double prog = ProgramCpuMs({"mpg123", "-q", "-t", mp3}, wall);
    progWall.push_back(wall);
    progCpu.push_back(prog);
    const double c = CpuMs();
    loadWall.push_back(LoadMs(mp3));
    loadCpu.push_back(CpuMs() - c);
    wallRatio.push_back(loadWall.back() / wall);
    cpuRatio.push_back(loadCpu.back() / prog);
  }
  std::printf("MP3 of %d min, median of %d alternating rounds (aim: 1.1 x mpg123 or less):\n", mp3Seconds / 60, rounds);
  std::printf("  LoadWaveform  %6.0f ms wall, %6.0f ms CPU\n", Median(loadWall), Median(loadCpu));
  std::printf("  mpg123 -t     %6.0f ms wall, %6.0f ms CPU\n", Median(progWall), Median(progCpu));
  std::printf("  ratio         %6.2f x wall,  %6.2f x CPU\n", Median(wallRatio), Median(cpuRatio));
  // Each load above fills the pages of the copy before it, as when the editor goes from
  // record to record; after the view let its copy go, a load maps a new one.
  {
    const int freshRounds = brief ? 1 : 5;
    std::vector<double> freshWall, freshRatio, freshCpuRatio;
    for (int i = 0; i < freshRounds; ++i) {
      ResetWaveView();
      double wall = 0;
      const double prog = ProgramCpuMs({"mpg123", "-q", "-t", mp3}, wall);
      const double c = CpuMs();
      freshWall.push_back(LoadMs(mp3));
      freshRatio.push_back(freshWall.back() / wall);
      freshCpuRatio.push_back((CpuMs() - c) / prog);
    }
    std::printf("  into new memory (median of %d rounds): LoadWaveform %.0f ms wall, %.2f x wall, %.2f x CPU\n",
                freshRounds, Median(freshWall), Median(freshRatio), Median(freshCpuRatio));
  }
  std::printf("  peak resident size after the MP3's loads: %.0f MB (decoded copy %.0f MB)\n", PeakMb(),
              double(WaveView.pcmBytes) / (1024.0 * 1024.0));
  ResetWaveView();
  gui::CloseWindow(1);
  BASS_Free();
  return 0;
}
