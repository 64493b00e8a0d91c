/*
 * Generates test audio. The generators return interleaved stereo float frames (tone, constant,
 * seeded noise, windowed clicks). WriteAudio stores them through libsndfile, and MakeMp3 runs lame
 * on a written WAV. ScratchFolder gives each test and process its own empty folder. The static
 * initializer selects SDL's dummy driver before any test runs, unless SDL_AUDIODRIVER is already
 * set.
 */
#include "tests/audio/audio_fixtures.h"

#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>

#include "platform/os/process.h"

namespace audio_test {

namespace {
// The engine's tests never use a sound card: the dummy driver plays at real
// time pace without hardware, also when the tests run outside the test command.
const bool g_dummy_driver = [] { return ::setenv("SDL_AUDIODRIVER", "dummy", 0) == 0; }();
}  // namespace

std::string ScratchFolder(const std::string& name) {
  std::filesystem::path dir = std::filesystem::path(ORVELLO_TEST_TMP) / "audio" /
                              (name + "_" + std::to_string(::getpid()));
  // Any earlier content is deleted first, so each call starts empty. The process id in the name
  // keeps parallel test processes apart.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

Frames Tone(double hz, int rate, std::int64_t frames, float amplitude) {
  Frames f(size_t(2 * frames));
  for (std::int64_t i = 0; i < frames; ++i) {
    float v = amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
    f[2 * i] = f[2 * i + 1] = v;
  }
  return f;
}

Frames Constant(std::int64_t frames, float left, float right) {
  Frames f(size_t(2 * frames));
  for (std::int64_t i = 0; i < frames; ++i) {
    f[2 * i] = left;
    f[2 * i + 1] = right;
  }
  return f;
}

Frames Noise(std::int64_t frames, float amplitude, std::uint32_t seed) {
  std::mt19937 gen(seed);
  // Draws integers and divides by 32768, so every value lies on the 16-bit grid and ToInt16 gives
  // the integer back exactly. For example, amplitude 0.5 yields integers from -16383 to 16383.
  std::uniform_int_distribution<int> dist(-int(amplitude * 32767), int(amplitude * 32767));
  Frames f(size_t(2 * frames));
  for (auto& v : f) v = float(dist(gen)) / 32768.0f;
  return f;
}

Frames ClickTrack(std::int64_t frames, int rate, const std::vector<std::int64_t>& at) {
  Frames f(size_t(2 * frames), 0.0f);
  for (std::int64_t start : at)
    for (std::int64_t i = 0; i < 64 && start + i < frames; ++i) {
      float w = float(std::sin(std::numbers::pi * double(i) / 64.0));
      float v = 0.8f * w * float(std::sin(2.0 * std::numbers::pi * 2000.0 * double(i) / rate));
      f[2 * (start + i)] = f[2 * (start + i) + 1] = v;
    }
  return f;
}

bool WriteAudio(const std::string& path, const Frames& frames, int rate, int format, int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format ? format : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  const sf_count_t n = sf_count_t(frames.size() / 2);
  Frames data = frames;
  // Mono keeps only the left sample of each frame, so data shrinks to n values.
  if (channels == 1) {
    data.resize(size_t(n));
    for (sf_count_t i = 0; i < n; ++i) data[size_t(i)] = frames[size_t(2 * i)];
  }
  bool ok;
  if ((info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
    // 16-bit values written as they are, so reading back gives the frames exactly.
    std::vector<std::int16_t> s = ToInt16(data);
    ok = sf_writef_short(f, s.data(), n) == n;
  } else {
    ok = sf_writef_float(f, data.data(), n) == n;
  }
  // sf_close runs even after a short write, so the file is closed on both paths.
  return sf_close(f) == 0 && ok;
}

bool MakeMp3(const std::string& wav, const std::string& mp3) {
  auto r = os::RunProcess({"lame", "--quiet", "-b", "320", "--cbr", wav, mp3});
  return r.started && r.exit_code == 0;
}

std::vector<std::int16_t> ToInt16(const Frames& f) {
  std::vector<std::int16_t> out(f.size());
  for (size_t i = 0; i < f.size(); ++i)
    out[i] = std::int16_t(std::clamp(std::nearbyint(f[i] * 32768.0f), -32768.0f, 32767.0f));
  return out;
}

}  // namespace audio_test

// ThreadSanitizer reads its suppressions (for the sound libraries we do not
// build) from here too, whatever the environment says.
extern "C" const char* __tsan_default_options() {
  // halt_on_error makes the first race report stop the test run.
  return "suppressions=" ORVELLO_SOURCE_DIR "/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1";
}
