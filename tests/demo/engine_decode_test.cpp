// Generated songs through the suite's audio engine, opened as the player opens
// a deck: every file has exactly the planned length, and at the byte position
// the engine gives each section marker the kick starts, for WAV and MP3 alike.
#include <gtest/gtest.h>

#include <cmath>

#include "common/time_text.h"
#include "demo_test_support.h"
#include "platform/audio/engine_calls.h"

namespace {

namespace ae = audio_engine;

constexpr DWORD kDeckFlags = BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_FLOAT;

// MonoAround: `before` + `after` frames of the stream around byte position
// `pos` (float stereo), left plus right.
std::vector<float> MonoAround(DWORD stream, QWORD pos, int before, int after) {
  EXPECT_TRUE(ae::ChannelSetPosition(stream, pos - static_cast<QWORD>(before) * 8, BASS_POS_BYTE));
  std::vector<float> data(static_cast<size_t>(2 * (before + after)));
  DWORD want = static_cast<DWORD>(data.size() * sizeof(float));
  DWORD got = 0;
  while (got < want) {
    const DWORD n = ae::ChannelGetData(stream, reinterpret_cast<char*>(data.data()) + got, want - got);
    if (n == static_cast<DWORD>(-1) || n == 0) break;
    got += n;
  }
  EXPECT_EQ(got, want);
  std::vector<float> mono(data.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = data[2 * i] + data[2 * i + 1];
  return mono;
}

TEST(DemoSongsInTheEngine, DecodeToThePlannedLengthWithKicksAtTheMarkers) {
  const demo::DemoCollection c = demo_test::Generate("engine", demo_test::ShortOptions(6, 4, true));
  const auto rows = demo_test::ReadRows(c.data_folder + "database.sqlite",
                                        "SELECT filename, introstart, introend, breakstart, breakend FROM music ORDER BY id");
  ASSERT_EQ(rows.size(), c.songs.size());
  ASSERT_TRUE(ae::Init(-1, 44100, 0, nullptr, nullptr)) << "error " << ae::ErrorGetCode();
  int mp3s = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    SCOPED_TRACE(r.text[0]);
    const bool mp3 = r.text[0].ends_with(".mp3");
    mp3s += mp3 ? 1 : 0;
    // The deck's path: the music root joined to the stored name, unchanged.
    const std::string path = c.roots.music + r.text[0];
    const HSTREAM stream = ae::StreamCreateFile(FALSE, path.c_str(), 0, 0, kDeckFlags);
    ASSERT_NE(stream, 0u) << "error " << ae::ErrorGetCode();
    EXPECT_EQ(ae::ChannelGetLength(stream, BASS_POS_BYTE), static_cast<QWORD>(c.songs[i].LengthFrames()) * 8);
    for (size_t col = 1; col <= 4; ++col) {
      const QWORD pos = ae::ChannelSeconds2Bytes(stream, ParseTime(r.text[col]));
      const std::vector<float> mono = MonoAround(stream, pos, 2048, 2048);
      double strength = 0;
      const int offset = demo_test::OnsetOffset(mono, 2048, 441, strength);
      EXPECT_LE(std::abs(offset), mp3 ? 32 : 3) << r.text[col];
      EXPECT_GT(strength, mp3 ? 5.0 : 20.0) << r.text[col];
    }
    ae::StreamFree(stream);
  }
  EXPECT_GE(mp3s, 2);
  ae::Free();
}

}  // namespace
