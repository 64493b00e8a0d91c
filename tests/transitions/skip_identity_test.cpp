// Skip ranges that begin where the incoming song has just become the current
// song: at its intro end (which it reaches 25 ms after the song end that
// hands it over), a fraction of a millisecond or a few milliseconds after
// it, and in the last song of the mix. Every skip is taken, in a rendered mix
// and in playback alike, and the output device receives the rendered
// samples.
#include <chrono>
#include <string>
#include <vector>

#include "common/audio_library.h"
#include "player/mix/deck_preparation.h"
#include "player/program/player_state.h"
#include "device_capture.h"
#include "transition_harness.h"

namespace {

constexpr double kShortBeat = 0.05;
// Room between the intro end and the break begin for a skip range.
constexpr double kBody = 1.0;
// A skip range: 0.8 s, one whole second in the row's Shorten column.
constexpr double kSkip = 0.8;
// Where the click that only an untaken skip lets through lies in the range.
constexpr double kClickInSkip = 0.4;

class SkipTest : public TransitionTest {
 protected:
  void TearDown() override {
    TransitionTest::TearDown();
    SetMixPointWait(kMixPointWait);
  }

  // PrepareSkipMix: five songs in alternate channels, each with a skip range
  // holding one click of its own: the first song's in its body, the others'
  // `after` seconds after their intro end (the last song plays to its end).
  void PrepareSkipMix(bool decoding) {
    const double after[] = {0.2, 0, 0.0001, 0.003, 0.0001};
    std::vector<FixtureSong> songs;
    for (int i = 0; i < 5; ++i) {
      FixtureSong s = EvenSong(1.0, i % 2, kShortBeat);
      LengthenBody(s, kBody);
      s.skipstart = s.introend + after[i];
      s.skipend = s.skipstart + kSkip;
      s.clicks.push_back({s.skipstart + kClickInSkip, i % 2, 0.5f});
      songs.push_back(s);
    }
    PrepareMix(AddSongs(songs), decoding);
  }
};

// Clicks heard in each channel: the 64 beats of each of its songs (three on
// the left, two on the right), none from inside a skip range.
void ExpectEverySkipTaken(const std::vector<float>& pcm) {
  EXPECT_EQ(FindClicks(pcm, 0).size(), 3u * 64u);
  EXPECT_EQ(FindClicks(pcm, 1).size(), 2u * 64u);
}

TEST_F(SkipTest, PlaybackTakesEverySkipTheRenderTakes) {
  PrepareSkipMix(true);
  const std::vector<float> rendered = Render(1024);
  {
    SCOPED_TRACE("rendered");
    ExpectEverySkipTaken(rendered);
  }
  ReleaseMix();

  const std::string capture = folder_ + "device.raw";
  bool started = false;
  ASSERT_NO_FATAL_FAILURE(StartOnDiskDevice(capture, started));
  if (!started) GTEST_SKIP() << "SDL has no disk audio driver here";
  // A preparation late for its mix point (a loaded machine) would rightly
  // leave that transition out of playback; only the skips are looked at here.
  SetMixPointWait(std::chrono::minutes(1));
  PrepareSkipMix(false);
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  ASSERT_TRUE(BASS_ChannelPlay(mixer, TRUE));
  PlayToEnd(mixer);
  ReleaseMix();
  ASSERT_TRUE(BASS_Free());
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  const std::vector<float> played = ReadCapture(capture);
  {
    SCOPED_TRACE("played");
    ExpectEverySkipTaken(played);
  }
  ExpectSameFromFirstSound(rendered, played);
}

}  // namespace
