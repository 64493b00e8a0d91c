// Beat matching measured on rendered mixes: the incoming song's beats on the
// outgoing song's beats to within one output sample, the rate steps and
// their positions, and the tempo after the song end.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "player/mix/transition_engine.h"
#include "player/program/player_state.h"
#include "transition_harness.h"

namespace {

// A chain of songs by their speed factors; the first plays at 44100 Hz.
struct ChainCase {
  const char* name;
  std::vector<double> factors;
};

class BeatMatchTest : public TransitionTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(BeatMatchTest, EveryIncomingBeatLandsOnTheOutgoingBeat) {
  const ChainCase& c = GetParam();
  std::vector<FixtureSong> songs;
  for (size_t i = 0; i < c.factors.size(); ++i) songs.push_back(EvenSong(c.factors[i], static_cast<int>(i % 2)));
  PrepareMix(AddSongs(songs));
  const std::vector<float> pcm = Render(1024);
  const auto beats = SongBeats(pcm, c.factors);

  // Every song sounds all its 64 beats, each kBeat of output after the
  // one before, the first song from its fourth beat.
  ASSERT_EQ(beats.front().size(), 64u);
  EXPECT_NEAR(beats.front().front().frame, Frames(4 * kBeat), 0.05);
  double worst = 0;
  for (size_t i = 0; i + 1 < songs.size(); ++i) {
    SCOPED_TRACE("transition " + std::to_string(i));
    const auto& outgoing = beats[i];
    const auto& incoming = beats[i + 1];
    ASSERT_EQ(incoming.size(), 64u);
    // The incoming song's 32 intro beats, each on one of the outgoing song's
    // 32 break beats.
    const std::vector<Onset> intro(incoming.begin(), incoming.begin() + 32);
    const std::vector<Onset> breakBeats(outgoing.begin() + 32, outgoing.end());
    const auto pairs = PairBeats(intro, breakBeats);
    ASSERT_EQ(pairs.size(), 32u);
    for (size_t k = 0; k < pairs.size(); ++k) {
      EXPECT_LT(std::abs(pairs[k].error), 1.0) << "beat " << k + 1;
      EXPECT_NEAR(pairs[k].outgoing, breakBeats[k].frame, 1e-9) << "beat " << k + 1;
      worst = std::max(worst, std::abs(pairs[k].error));
    }
    // After the song end the incoming song keeps the beat alone.
    for (size_t k = 33; k < incoming.size(); ++k) {
      EXPECT_NEAR(incoming[k].frame - incoming[k - 1].frame, Frames(kBeat), 1.0) << "beat " << k + 1;
    }
  }
  std::printf("[ measure  ] %s: worst beat-phase error %.4f samples\n", c.name, worst);
  NoteBeatError(worst);
}

INSTANTIATE_TEST_SUITE_P(Tempi, BeatMatchTest,
                         ::testing::Values(ChainCase{"faster6", {1.0, 1.06}}, ChainCase{"slower6", {1.0, 0.94}},
                                           ChainCase{"faster3", {1.0, 1.03}}, ChainCase{"slower3", {1.0, 0.97}},
                                           ChainCase{"faster1", {1.0, 1.01}}, ChainCase{"slower1", {1.0, 0.99}},
                                           ChainCase{"same", {1.0, 1.0}},
                                           ChainCase{"chain", {1.0, 1.06, 0.94, 1.03}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 31 steps of one transition: the rates and positions of the beat
// steps and the rate after the song end, by the one-BPM rule.
struct RateCase {
  const char* name;
  double factor;    // speed of the incoming song's file
  double bpm;       // its stored BPM (the first song has 120)
  int64_t endRate;  // its rate after the song end
};

class RateStepTest : public TransitionTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateStepTest, StepsFollowTheGridAndTheSongEndTheOneBpmRule) {
  const RateCase& c = GetParam();
  FixtureSong incoming = EvenSong(c.factor, 1);
  incoming.bpm = c.bpm;
  const FixtureSong outgoing = EvenSong(1.0, 0);
  PrepareMix(AddSongs({outgoing, incoming}));
  const std::vector<float> pcm = Render(4096);
  const auto calls = Calls();
  uint32_t first = 0, second = 0;
  for (const EngineCall& call : calls) {
    if (call.what != "plug") continue;
    (first == 0 ? first : second) = call.handle;
    if (second != 0) break;
  }
  ASSERT_NE(second, 0u);

  const double interval = kBeat;
  std::vector<uint64_t> positions;
  std::vector<double> rates;
  for (const EngineCall& call : calls) {
    if (call.what == "sync" && call.proc == reinterpret_cast<void*>(&OnBeatTempoSync)) {
      EXPECT_EQ(call.handle, first);
      EXPECT_EQ(call.value, 44100);  // the base rate: row 0's rate
      positions.push_back(call.position);
    }
    if (call.what == "freq" && call.handle == second) rates.push_back(call.value);
  }
  ASSERT_EQ(positions.size(), 31u);
  for (size_t j = 0; j < positions.size(); ++j) {
    EXPECT_EQ(positions[j], SongBytesAt(outgoing.breakstart + interval * static_cast<double>(j))) << "step " << j;
  }
  // The mix point's row rate, 31 steps, the song end.
  ASSERT_EQ(rates.size(), 33u);
  EXPECT_EQ(rates.front(), 44100);
  const double stepRate = std::nearbyint(44100 * c.factor);
  for (size_t j = 1; j <= 31; ++j) EXPECT_EQ(rates[j], stepRate) << "step " << j - 1;
  EXPECT_EQ(rates.back(), static_cast<double>(c.endRate));
  auto lock = LockEngine();
  EXPECT_EQ(CurrentRate, c.endRate);
  EXPECT_EQ(PlaylistPos, 1);
  EXPECT_DOUBLE_EQ(MixBpm, c.endRate == 44100 ? c.bpm : 120.0);

  // After the song end the incoming song's break beats come at its own
  // speed when it plays at 44100 Hz.
  const auto beats = SongBeats(pcm, {1.0, c.endRate / 44100.0});
  ASSERT_EQ(beats[1].size(), 64u);
  const double spacing = Frames(kBeat) * 44100.0 * c.factor / static_cast<double>(c.endRate);
  for (size_t k = 33; k < 64; ++k) EXPECT_NEAR(beats[1][k].frame - beats[1][k - 1].frame, spacing, 0.01);
}

INSTANTIATE_TEST_SUITE_P(OneBpmRule, RateStepTest,
                         ::testing::Values(RateCase{"within", 1.02, 120.5, 44100},
                                           RateCase{"exactlyOneAbove", 1.02, 121.0, 44982},
                                           RateCase{"exactlyOneBelow", 0.98, 119.0, 43218},
                                           RateCase{"farSlower", 0.95, 126.3, 41895}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
