// The demo songs leave the headroom mixing needs: wherever the outgoing song
// of a transition and the incoming one can overlap, both at the overlap
// volume, their peaks add up to less than full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/demo_collection/song_audio.h"
#include "tools/demo_collection/song_plan.h"

namespace {

// The volume both songs play at while their beats overlap.
constexpr float kOverlapVolume = 0.9f;

float PeakIn(const demo::StereoBuffer& b, int64_t from, int64_t to) {
  from = std::max<int64_t>(0, from);
  to = std::min(to, b.Frames());
  float peak = 0;
  for (int64_t f = from; f < to; ++f)
    peak = std::max({peak, std::fabs(b.samples[static_cast<size_t>(2 * f)]),
                     std::fabs(b.samples[static_cast<size_t>(2 * f + 1)])});
  return peak;
}

TEST(DemoHeadroom, OverlappingPartsOfAnyTwoSongsStayBelowFullScale) {
  demo::PlanOptions options;
  options.seed = 1;
  options.song_count = 12;
  options.mp3 = false;
  const std::vector<demo::SongPlan> plans = demo::PlanSongs(options);
  float worstOut = 0, worstIn = 0, body = 0;
  for (const demo::SongPlan& s : plans) {
    const demo::StereoBuffer audio = demo::RenderSong(s);
    body = std::max(body, audio.Peak());
    // Outgoing: from where an incoming prestart can begin (8 beats before the
    // mix point) to the end. Incoming: from its start to 8 beats after its
    // intro end (the longest continue time of an outgoing song).
    worstOut = std::max(worstOut, PeakIn(audio, s.BeatFrame(s.break_begin - 8), audio.Frames()));
    worstIn = std::max(worstIn, PeakIn(audio, 0, s.BeatFrame(s.intro_end + 8)));
  }
  EXPECT_LT(kOverlapVolume * (worstOut + worstIn), 0.95f) << worstOut << " + " << worstIn;
  EXPECT_GT(body, 0.85f) << "the body keeps its level";
}

}  // namespace
