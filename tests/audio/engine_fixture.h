// A started engine (dummy output driver in the test environment) with a
// scratch folder, and helpers to open and pull channels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/engine_calls.h"
#include "tests/audio/audio_fixtures.h"

namespace audio_test {

namespace ae = audio_engine;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ae::Init(-1, 44100, 0, nullptr, nullptr)) << "error " << ae::ErrorGetCode();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = ScratchFolder(std::string(info->test_suite_name()) + "_" + info->name());
  }
  void TearDown() override {
    ae::Free();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 public:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Writes `frames` as a 16-bit WAV file and returns its path.
  std::string Wav(const std::string& name, const Frames& frames, int rate = 44100) {
    std::string p = Path(name);
    EXPECT_TRUE(WriteAudio(p, frames, rate));
    return p;
  }

  static HSTREAM Open(const std::string& path, DWORD flags) {
    return ae::StreamCreateFile(FALSE, path.c_str(), 0, 0, flags);
  }
  static constexpr DWORD kDeckFlags = BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT;
  static constexpr DWORD kViewFlags = BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN;

  // Pulls `frames` frames of float data in pulls of `chunk` frames; stops early at the end.
  static Frames PullFloat(DWORD handle, std::int64_t frames, std::int64_t chunk = 4096) {
    Frames out;
    std::vector<float> buf(size_t(2 * chunk));
    while (std::int64_t(out.size() / 2) < frames) {
      std::int64_t n = std::min<std::int64_t>(chunk, frames - std::int64_t(out.size() / 2));
      DWORD got = ae::ChannelGetData(handle, buf.data(), DWORD(n * 8));
      if (got == DWORD(-1) || got == 0) break;
      out.insert(out.end(), buf.begin(), buf.begin() + got / 4);
    }
    return out;
  }

  // Pulls 16-bit data the same way.
  static std::vector<std::int16_t> Pull16(DWORD handle, std::int64_t frames, std::int64_t chunk = 4096) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> buf(size_t(2 * chunk));
    while (std::int64_t(out.size() / 2) < frames) {
      std::int64_t n = std::min<std::int64_t>(chunk, frames - std::int64_t(out.size() / 2));
      DWORD got = ae::ChannelGetData(handle, buf.data(), DWORD(n * 4));
      if (got == DWORD(-1) || got == 0) break;
      out.insert(out.end(), buf.begin(), buf.begin() + got / 2);
    }
    return out;
  }

  std::string dir_;
};

}  // namespace audio_test
