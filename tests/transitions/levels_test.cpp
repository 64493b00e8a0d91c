// Volume levels and the beat filter of a transition, read from the rendered
// mix: click peaks give the volume of each song at each beat, a constant
// level on the incoming song shows the beat filter on and off.
#include <cmath>
#include <functional>

#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "transition_harness.h"

namespace {

// Both songs play at 44100 Hz, so output frame = the outgoing song's own
// frame, and the incoming song's file time t sounds at output t + 4.4 s.
constexpr double kMixPoint = 4.8;
constexpr double kIncomingShift = 4.4;
constexpr double kSongEnd = 8.0 - 0.025;

struct LevelCase {
  const char* name;
  std::function<void(FixtureSong& outgoing, FixtureSong& incoming)> tweak;
  std::function<double(double t)> outgoingVolume;  // by output second
  std::function<double(double t)> incomingVolume;
};

double Slide(double t, double from, double to, double start, double seconds) {
  if (t <= start) return from;
  if (t >= start + seconds) return to;
  return from + (to - from) * (t - start) / seconds;
}

class LevelTest : public TransitionTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelTest, EachBeatSoundsAtTheVolumeOfItsMoment) {
  const LevelCase& c = GetParam();
  FixtureSong outgoing = EvenSong(1.0, 0), incoming = EvenSong(1.0, 1);
  c.tweak(outgoing, incoming);
  PrepareMix(AddSongs({outgoing, incoming}));
  const std::vector<float> pcm = Render(1024);
  const std::vector<Onset> left = FindClicks(pcm, 0, 0.005), right = FindClicks(pcm, 1, 0.005);
  const double centre = kClickHalfWidth * kFixtureRate;
  auto check = [&](const FixtureSong& song, const std::vector<Onset>& found, double shift,
                   const std::function<double(double)>& volume, const char* which) {
    for (const Click& k : song.clicks) {
      const double t = k.at + shift;  // output second of the beat
      if (t < 0 || (shift == 0 && t >= kSongEnd)) continue;
      const double peakTime = t + centre / kFixtureRate;
      const double expected = volume(peakTime);
      const Onset* o = ClickAt(found, Frames(t) + centre);
      if (expected < 1e-6) {
        EXPECT_EQ(o, nullptr) << which << " beat at " << t << " s should be silent";
        continue;
      }
      ASSERT_NE(o, nullptr) << which << " beat at " << t << " s";
      EXPECT_NEAR(o->peak / SourcePeak(k.at, k.amp), expected, 0.003) << which << " beat at " << t << " s";
    }
  };
  check(outgoing, left, 0, c.outgoingVolume, "outgoing");
  check(incoming, right, kIncomingShift, c.incomingVolume, "incoming");
}

auto Full = [](double) { return 1.0; };
auto Overlap = [](double t) { return t < kMixPoint ? 1.0 : 0.9; };
auto OverlapThenFull = [](double t) { return t < kSongEnd ? 0.9 : 1.0; };

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelTest,
    ::testing::Values(
        LevelCase{"bothBeats", [](FixtureSong&, FixtureSong&) {}, Overlap, OverlapThenFull},
        LevelCase{"outgoingWithoutBeat", [](FixtureSong& o, FixtureSong&) { o.breakbeats = 0; }, Full, Full},
        LevelCase{"incomingWithoutBeat", [](FixtureSong&, FixtureSong& i) { i.introbeats = 0; }, Full, Full},
        // The intro fade: 0.3 at the mix point, to 0.9 over half the intro
        // (1.6 s), 1.0 from the song end.
        LevelCase{"introFade", [](FixtureSong&, FixtureSong& i) { i.introfade = 1; }, Overlap,
                  [](double t) { return t < kSongEnd ? Slide(t, 0.3, 0.9, kMixPoint, 1.6) : 1.0; }},
        // Without overlapping beats the faded-in song keeps the 0.9 it reached.
        LevelCase{"introFadeWithoutOverlap",
                  [](FixtureSong& o, FixtureSong& i) {
                    o.breakbeats = 0;
                    i.introfade = 1;
                  },
                  Full, [](double t) { return Slide(t, 0.3, 0.9, kMixPoint, 1.6); }},
        // The break fade: from 0.9 at the half position (song end less half
        // the break) to 0.1 over half the break rounded to whole seconds.
        LevelCase{"breakFade", [](FixtureSong& o, FixtureSong&) { o.breakfade = 1; },
                  [](double t) { return t < kMixPoint ? 1.0 : Slide(t, 0.9, 0.1, kSongEnd - 1.6, 2.0); },
                  OverlapThenFull},
        // The mute: silent from 0.45 s before the break end.
        LevelCase{"breakMute", [](FixtureSong& o, FixtureSong&) { o.breakmute = 0.45; },
                  [](double t) { return t < kMixPoint ? 1.0 : (t < 8.0 - 0.45 ? 0.9 : 0.0); }, OverlapThenFull}),
    [](const auto& info) { return std::string(info.param.name); });

// The beat filter on an incoming song that holds a constant level: the level
// vanishes from the mix point on (a high-pass passes no constant) and comes
// back, whole, at the exact frame at which the filter is removed.
struct FilterCase {
  const char* name;
  double continueTime;  // the outgoing song's break continue
  uint8_t filterOn;
};

class BeatFilterTest : public TransitionTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(BeatFilterTest, FilterHoldsFromTheMixPointToItsEnd) {
  const FilterCase& c = GetParam();
  MixSettings.BeatFilter = c.filterOn;
  FixtureSong outgoing = EvenSong(1.0, 0), incoming = EvenSong(1.0, 1);
  incoming.clicks.clear();
  incoming.levels.push_back({0, incoming.length, 1, 0.25f});
  outgoing.breakcontinue = c.continueTime;
  outgoing.length += c.continueTime;
  PrepareMix(AddSongs({outgoing, incoming}));
  const std::vector<float> pcm = Render(1024);
  auto right = [&](double frame) { return pcm[static_cast<size_t>(frame) * 2 + 1]; };

  const double mix = std::floor(Frames(kMixPoint));
  const double end = std::floor(Frames(8.0 + c.continueTime - 0.025));
  const double filterEnd = c.continueTime > 0 ? std::floor(Frames(8.0 + c.continueTime - 0.025 - 1.6)) : end;
  EXPECT_EQ(right(mix - 1), 0.0f);
  if (c.filterOn == 0) {
    EXPECT_EQ(right(mix), 0.225f);
    EXPECT_EQ(right(filterEnd - 1), 0.225f);
    EXPECT_EQ(right(end), 0.25f);
    return;
  }
  // The filter's first output is the step response's first sample.
  EXPECT_GT(right(mix), 0.1f);
  EXPECT_LT(right(mix), 0.225f);
  for (double f = mix + 2205; f < filterEnd; f += 441) ASSERT_LT(std::abs(right(f)), 1e-3f) << "frame " << f;
  EXPECT_LT(std::abs(right(filterEnd - 1)), 1e-3f);
  EXPECT_EQ(right(filterEnd), c.continueTime > 0 ? 0.225f : 0.25f);
  EXPECT_EQ(right(end), 0.25f);
  EXPECT_EQ(right(end + 4410), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Filter, BeatFilterTest,
                         ::testing::Values(FilterCase{"untilSongEnd", 0, 1}, FilterCase{"untilHalfPosition", 0.2, 1},
                                           FilterCase{"off", 0.2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A prestart with an intro fade: the pre-roll starts the incoming song at
// the fade's first level, 0.3, and the mix point slides it from 0.3 to 0.9
// over half its intro (1.6 s), from the intro begin on.
TEST_F(TransitionTest, PrestartWithIntroFadeStartsAtTheFadeLevel) {
  FixtureSong outgoing = EvenSong(1.0, 0);
  FixtureSong incoming = EvenSong(1.0, 1, kBeat, 0.6);  // intro 1.0 .. 4.2
  incoming.introprefix = 0.7;                            // pre-roll at 4.1 s of output
  incoming.introfade = 1;
  incoming.clicks.push_back({0.5, 1, 0.5f});             // heard at 4.3 s
  PrepareMix(AddSongs({outgoing, incoming}));
  const std::vector<float> pcm = Render(1024);
  const std::vector<Onset> right = FindClicks(pcm, 1, 0.005);
  const double centre = kClickHalfWidth * kFixtureRate;
  constexpr double kShift = 3.8;  // file time t of the incoming song sounds at t + 3.8 s
  for (const Click& k : incoming.clicks) {
    const double t = k.at + kShift;
    if (t >= kSongEnd) continue;
    const double peakTime = t + centre / kFixtureRate;
    const double expected = Slide(peakTime, 0.3, 0.9, kMixPoint, 1.6);
    const Onset* o = ClickAt(right, Frames(t) + centre);
    ASSERT_NE(o, nullptr) << "beat at " << t << " s";
    EXPECT_NEAR(o->peak / SourcePeak(k.at, k.amp), expected, 0.003) << "beat at " << t << " s";
  }
}

}  // namespace
