// The numbers of beat matching, and the transition engine's handling of
// grids that give no usable rate or change their spacing.
#include <algorithm>
#include <cmath>

#include "player/mix/transition_engine.h"
#include "player/mix/transition_rates.h"
#include "player/program/player_state.h"
#include "transition_harness.h"

namespace {

TEST(TransitionRates, RatesStayInASaneRange) {
  struct Case {
    int64_t in, out;
  } cases[] = {{44100, 44100}, {0, 44100}, {-5, 44100}, {1, 22050}, {22050, 22050}, {88200, 88200},
               {1000000, 88200}, {46746, 46746}};
  for (const Case& c : cases) EXPECT_EQ(SaneRate(c.in), c.out) << c.in;
}

TEST(TransitionRates, BeatStepRate) {
  struct Case {
    double current, next;
    int64_t base, rate;
  } cases[] = {
      {0.5, 0.53, 44100, 46746},  // 6 % slower file, plays 6 % faster
      {0.5, 0.5, 46746, 46746},   // the base rate carries through
      {0.5, 0.5 * 1.0000113, 44100, 44100},  // rounded to the nearest Hz
      {0.5, 0, 44100, 0},         // a zero interval gives no rate
      {0, 0.5, 44100, 0},
      {-0.1, 0.5, 44100, 0},      // reversed beats too
      {0.5, 5.0, 44100, 88200},   // kept in range
      {0.5, 0.01, 44100, 22050},
  };
  for (const Case& c : cases) EXPECT_EQ(BeatStepRate(c.current, c.next, c.base), c.rate) << c.current << " " << c.next;
}

TEST(TransitionRates, GridFields) {
  const std::string grid = "1.5\n2\n2.25\n";
  EXPECT_EQ(GridField(grid, 1), 1.5);
  EXPECT_EQ(GridField(grid, 3), 2.25);
  EXPECT_EQ(GridField(grid, 4), 0);  // the empty text after the last line feed
  EXPECT_EQ(GridField(grid, 9), 0);
  EXPECT_EQ(GridField(grid, 0), 0);
}

// The pre-roll starts its prestart before the break begin in played time:
// a skip jumped on the way adds its length.
TEST(TransitionRates, PrerollTimeCountsPlayedTime) {
  SongRecord s;
  s.breakstart = 100;
  s.skipstart = "01.00.0000";  // 60 s
  s.skipend = "01.30.0000";    // 90 s
  EXPECT_DOUBLE_EQ(PrerollTime(s, 4, true), 96);    // after the skip: unchanged
  EXPECT_DOUBLE_EQ(PrerollTime(s, 10, true), 90);
  EXPECT_DOUBLE_EQ(PrerollTime(s, 12, true), 58);   // would lie in the skip: 30 s earlier
  EXPECT_DOUBLE_EQ(PrerollTime(s, 12, false), 88);  // the skip is not armed
  EXPECT_DOUBLE_EQ(PrerollTime(s, 200, true), 0);
  s.skipend = "02.00.0000";  // beyond the break begin: not on the way
  EXPECT_DOUBLE_EQ(PrerollTime(s, 12, true), 88);
}

// Rates and step positions a transition recorded.
struct Steps {
  std::vector<uint64_t> positions;
  std::vector<double> rates;  // given to the incoming stream, in order
};

class GridTest : public TransitionTest {
 protected:
  Steps Record() {
    Steps s;
    uint32_t first = 0, second = 0;
    for (const EngineCall& c : Calls()) {
      if (c.what != "plug") continue;
      (first == 0 ? first : second) = c.handle;
      if (second != 0) break;
    }
    for (const EngineCall& c : Calls()) {
      if (c.what == "sync" && c.proc == reinterpret_cast<void*>(&OnBeatTempoSync)) s.positions.push_back(c.position);
      if (c.what == "freq" && c.handle == second) s.rates.push_back(c.value);
    }
    return s;
  }
};

// Two equal beat times in the outgoing song's break grid (its list holds the
// ninth beat twice): that step leaves the rate as it is and arms the next
// one at the evenly spaced position, where the steps go on as before.
TEST_F(GridTest, ZeroIntervalKeepsTheRateAndTheEvenSpacing) {
  FixtureSong outgoing = EvenSong(1.0, 0);
  for (int k = 0; k < 32; ++k) outgoing.breakbeatlist.push_back(4.8 + kBeat * (k <= 8 ? k : k - 1));
  PrepareMix(AddSongs({outgoing, EvenSong(1.02, 1)}));
  Render(4096);
  const Steps s = Record();
  ASSERT_EQ(s.positions.size(), 31u);
  for (size_t j = 0; j < 31; ++j) {
    EXPECT_EQ(s.positions[j], SongBytesAt(4.8 + kBeat * static_cast<double>(j))) << "step " << j;
  }
  // Mix point, steps 0..7, none at step 8 (beats 9 and 10 equal), steps
  // 9..30, song end: every step rate is 44982.
  ASSERT_EQ(s.rates.size(), 1u + 31u - 1u + 1u);
  EXPECT_EQ(s.rates[0], 44100);
  for (size_t j = 1; j < s.rates.size(); ++j) EXPECT_EQ(s.rates[j], 44982) << j;
}

// A break whose beats slow down halfway: the steps use the interval just
// measured, so after the change they are armed at the evenly spaced
// positions of the new interval, and every rate matches the beat it covers.
TEST_F(GridTest, BreakSpacingChangingHalfwayFollowsTheEvenStepPositions) {
  FixtureSong outgoing = EvenSong(1.0, 0);
  const double slow = 0.102;  // beats 17..32 are 2 % longer
  outgoing.clicks.erase(std::remove_if(outgoing.clicks.begin(), outgoing.clicks.end(),
                                       [](const Click& c) { return c.at >= 4.8 - 1e-9; }),
                        outgoing.clicks.end());
  std::vector<double> beats;
  for (int k = 0; k < 32; ++k) beats.push_back(k <= 16 ? 4.8 + kBeat * k : 4.8 + kBeat * 16 + slow * (k - 16));
  for (double t : beats) outgoing.clicks.push_back({std::round(t * 10000) / 10000, 0, 0.5f});
  outgoing.breakbeatlist = beats;
  outgoing.breakend = std::round((beats.back() + slow) * 10000) / 10000;
  outgoing.length = outgoing.breakend + 0.4;
  FixtureSong incoming = EvenSong(1.02, 1);  // its beats last 0.102 s in the file
  PrepareMix(AddSongs({outgoing, incoming}));
  const std::vector<float> pcm = Render(4096);
  const Steps s = Record();
  ASSERT_EQ(s.positions.size(), 31u);
  for (size_t j = 0; j < 31; ++j) {
    // Step j is armed at break begin + j x the interval measured at step j - 1.
    const double interval = j <= 16 ? kBeat : slow;
    EXPECT_EQ(s.positions[j], SongBytesAt(4.8 + interval * static_cast<double>(j))) << "step " << j;
  }
  ASSERT_EQ(s.rates.size(), 33u);
  for (size_t j = 1; j <= 31; ++j) EXPECT_EQ(s.rates[j], j <= 16 ? 44982 : 44100) << "step " << j - 1;
  // Every incoming beat lands on its outgoing beat.
  const auto left = FindClicks(pcm, 0), right = FindClicks(pcm, 1);
  std::vector<Onset> intro, breakBeats;
  for (size_t i = 0; i < 32; ++i) intro.push_back({BeatFrame(right[i].frame, i < 16 ? 1.02 : 1.0), 0});
  for (size_t i = 32; i < 64; ++i) breakBeats.push_back({BeatFrame(left[i].frame, 1.0), 0});
  const auto pairs = PairBeats(intro, breakBeats);
  ASSERT_EQ(pairs.size(), 32u);
  for (size_t k = 0; k < 32; ++k) {
    EXPECT_LT(std::abs(pairs[k].error), 1.0) << "beat " << k + 1;
    NoteBeatError(pairs[k].error);
  }
}

}  // namespace
