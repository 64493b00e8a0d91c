// The demo collection as a user generates it (46 full-length songs, WAV and
// MP3): the engine's tempo detection over the range the collection editor
// analyses finds every song's planned tempo.
#include <gtest/gtest.h>

#include <algorithm>

#include "demo_test_support.h"
#include "platform/audio/engine_calls.h"

namespace {

namespace ae = audio_engine;

// Fold: the collection editor's octave rule (halve above 160, double below 80).
double Fold(double bpm) { return bpm > 160 ? bpm / 2 : bpm < 80 ? bpm * 2 : bpm; }

TEST(DemoSongsInTheEngine, TempoDetectionFindsEverySongsTempo) {
  demo::DemoOptions options = demo_test::ShortOptions(46, 1, true);
  options.body_beats = 0;  // full-length songs with their breakdowns, as the demo command makes them
  const demo::DemoCollection c = demo_test::Generate("bpm", options);
  ASSERT_TRUE(ae::Init(-1, 44100, 0, nullptr, nullptr)) << "error " << ae::ErrorGetCode();
  for (const demo::SongPlan& song : c.songs) {
    SCOPED_TRACE(song.FileName());
    const std::string path = c.roots.music + song.folder + "\\" + song.FileName();
    const HSTREAM s = ae::StreamCreateFile(FALSE, path.c_str(), 0, 0,
                                           BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN);
    ASSERT_NE(s, 0u) << "error " << ae::ErrorGetCode();
    const double length = ae::ChannelBytes2Seconds(s, ae::ChannelGetLength(s, BASS_POS_BYTE));
    const float bpm = ae::FxBpmDecodeGet(s, std::max(0.0, length / 2 - 30), length / 2, 0, 0, nullptr, nullptr);
    const double truth = 60.0 * demo::kTicksPerSecond / double(song.period_ticks);
    EXPECT_NEAR(Fold(bpm), Fold(truth), 0.05) << "detected " << bpm;
    ae::StreamFree(s);
  }
  ae::Free();
}

}  // namespace
