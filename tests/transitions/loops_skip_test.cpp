// Loops, skip ranges and prestarts in rendered mixes: every played beat of
// the incoming song still on a beat of the outgoing song.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "common/audio_library.h"
#include "player/program/player_state.h"
#include "transition_harness.h"

namespace {

struct LoopCase {
  const char* name;
  double factor;  // speed of the incoming song's file
  std::function<void(FixtureSong& outgoing, FixtureSong& incoming, double incomingBeat)> tweak;
};

// An intro whose file holds 24 beats with beats 8..16 looped once more.
void IntroLoop(FixtureSong&, FixtureSong& i, double b) {
  i.introloopstart = i.introstart + 8 * b;
  i.introloopend = i.introstart + 16 * b;
  i.introlooprepeat = 1;
  CutSection(i, true, 24, b);
}
// A break whose file holds 24 beats with beats 8..16 looped once more.
void BreakLoop(FixtureSong& o, FixtureSong&, double) {
  o.breakloopstart = o.breakstart + 0.8;
  o.breakloopend = o.breakstart + 1.6;
  o.breaklooprepeat = 1;
  CutSection(o, false, 24, kBeat);
}
// A break of 16 file beats whose last 8 repeat twice more, the loop ending
// at the break end: the song end lies inside the loop and waits for it.
void BreakLoopAtEnd(FixtureSong& o, FixtureSong&, double) {
  o.breakloopstart = o.breakstart + 0.8;
  o.breakloopend = o.breakstart + 1.6;
  o.breaklooprepeat = 2;
  CutSection(o, false, 16, kBeat);
}

// A break whose first 8 of 24 file beats repeat once more: the loop begins at
// the break begin itself (a row the collection editor refuses and another
// writer may store), so each jump back lands on the mix point's position,
// and the transition is still laid out only once.
void BreakLoopAtBegin(FixtureSong& o, FixtureSong&, double) {
  o.breakloopstart = o.breakstart;
  o.breakloopend = o.breakstart + 0.8;
  o.breaklooprepeat = 1;
  CutSection(o, false, 24, kBeat);
}

class LoopTest : public TransitionTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopTest, LoopsRepeatWithoutABeatSlip) {
  const LoopCase& c = GetParam();
  FixtureSong outgoing = EvenSong(1.0, 0), incoming = EvenSong(c.factor, 1);
  c.tweak(outgoing, incoming, kBeat * c.factor);
  PrepareMix(AddSongs({outgoing, incoming}));
  const std::vector<float> pcm = Render(1024);
  // Each song still sounds 64 beats: its loop repeated as often as its
  // count says, plus the first pass.
  const auto beats = SongBeats(pcm, {1.0, c.factor});
  ASSERT_EQ(beats[0].size(), 64u);
  ASSERT_EQ(beats[1].size(), 64u);
  const std::vector<Onset> intro(beats[1].begin(), beats[1].begin() + 32);
  const std::vector<Onset> breakBeats(beats[0].begin() + 32, beats[0].end());
  const auto pairs = PairBeats(intro, breakBeats);
  ASSERT_EQ(pairs.size(), 32u);
  // A loop jump lands on a whole frame: at a rate other than the song's own
  // the fraction of a frame the stream stood at is dropped, and the loop
  // begin is truncated to its frame, so each jump may shift the song by up to
  // two output samples (never a beat). At the song's own rate it is exact.
  const double tolerance = c.factor == 1.0 ? 1.0 : 2.0;
  double worst = 0;
  for (size_t k = 0; k < 32; ++k) {
    EXPECT_LT(std::abs(pairs[k].error), tolerance) << "beat " << k + 1;
    worst = std::max(worst, std::abs(pairs[k].error));
    NoteBeatError(pairs[k].error);
    EXPECT_NEAR(breakBeats[k].frame, Frames(4.8 + kBeat * static_cast<double>(k)), 0.01) << "beat " << k + 1;
  }
  std::printf("[ measure  ] %s: worst beat-phase error %.4f samples\n", c.name, worst);
  for (size_t k = 33; k < 64; ++k) EXPECT_NEAR(beats[1][k].frame - beats[1][k - 1].frame, Frames(kBeat), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopTest,
                         ::testing::Values(LoopCase{"introLoop", 1.0, IntroLoop},
                                           LoopCase{"introLoopFaster", 1.03, IntroLoop},
                                           LoopCase{"breakLoop", 0.97, BreakLoop},
                                           LoopCase{"breakLoopAtTheBreakEnd", 1.0, BreakLoopAtEnd},
                                           LoopCase{"breakLoopAtTheBreakBegin", 1.0, BreakLoopAtBegin}),
                         [](const auto& info) { return std::string(info.param.name); });

// A prestart: the incoming song starts 0.7 s early and reaches its intro
// begin exactly at the mix point, where it is set to its intro begin; the
// outgoing song jumps a 0.6 s skip range that lies between the pre-roll and
// its break begin, so the pre-roll is counted in played time.
TEST_F(TransitionTest, PrestartCountsInPlayedTimeAcrossASkip) {
  FixtureSong outgoing = EvenSong(1.0, 0);
  outgoing.skipstart = 3.65;
  outgoing.skipend = 4.25;
  outgoing.clicks.push_back({3.62, 0, 0.5f});  // just before the skip
  outgoing.clicks.push_back({3.9, 0, 0.5f});   // inside it: never heard
  outgoing.clicks.push_back({4.3, 0, 0.5f});   // after it
  FixtureSong incoming = EvenSong(1.0, 1, kBeat, 0.6);
  incoming.introprefix = 0.7;
  incoming.clicks.push_back({0.5, 1, 0.5f});  // 0.5 s before its intro begin
  PrepareMix(AddSongs({outgoing, incoming}));
  const std::vector<float> pcm = Render(1024);
  const double centre = kClickHalfWidth * kFixtureRate;
  const auto left = FindClicks(pcm, 0), right = FindClicks(pcm, 1);

  // The skip: 3.62 s sounds at 3.62 s, 4.3 s at 3.7 s, 3.9 s never.
  ASSERT_NE(ClickAt(left, Frames(3.62) + centre, 2), nullptr);
  ASSERT_NE(ClickAt(left, Frames(3.7) + centre, 2), nullptr);
  EXPECT_EQ(ClickAt(left, Frames(3.9) + centre, 100), nullptr);
  // The mix point is at 4.2 s of output; the prestart click 0.5 s before it.
  const Onset* early = ClickAt(right, Frames(3.7) + centre, 200);
  ASSERT_NE(early, nullptr);
  EXPECT_NEAR(early->frame, Frames(3.7) + centre, 0.05);
  // All 32 intro beats on the break beats.
  std::vector<Onset> breakBeats, introBeats;
  for (const Onset& o : left) {
    if (o.frame > Frames(4.1)) breakBeats.push_back(o);
  }
  for (const Onset& o : right) {
    if (o.frame > Frames(4.1)) introBeats.push_back(o);
  }
  ASSERT_GE(introBeats.size(), 32u);
  introBeats.resize(32);
  const auto pairs = PairBeats(introBeats, breakBeats);
  ASSERT_EQ(pairs.size(), 32u);
  for (size_t k = 0; k < 32; ++k) {
    EXPECT_NEAR(pairs[k].outgoing, Frames(4.2 + kBeat * static_cast<double>(k)) + centre, 0.05);
    EXPECT_LT(std::abs(pairs[k].error), 1.0) << "beat " << k + 1;
    NoteBeatError(pairs[k].error);
  }
  // The mix point set the incoming stream to its intro begin.
  uint32_t incomingStream = 0;
  for (const EngineCall& call : Calls()) {
    if (call.what == "plug" && incomingStream == 0 && call.handle != Decks[0].channel) incomingStream = call.handle;
  }
  int seeks = 0;
  for (const EngineCall& call : Calls()) {
    if (call.what == "setpos" && call.handle != 0 && call.position == SongBytesAt(1.0)) ++seeks;
  }
  EXPECT_EQ(seeks, 1);
}

// A jump past the pre-roll position: the pre-roll never runs, and the mix
// point plugs the incoming song itself.
TEST_F(TransitionTest, MixPointPlugsAnIncomingSongWhosePrerollNeverRan) {
  FixtureSong outgoing = EvenSong(1.0, 0);
  FixtureSong incoming = EvenSong(1.0, 1);
  incoming.introprefix = 0.3;
  PrepareMix(AddSongs({outgoing, incoming}));
  uint32_t current = 0;
  {
    auto lock = LockEngine();
    current = Decks[static_cast<size_t>(CurrentDeck)].channel;
  }
  BASS_ChannelSetPosition(current, SongBytesAt(4.6), BASS_POS_BYTE);  // past 4.5
  const std::vector<float> pcm = Render(1024);
  const auto left = FindClicks(pcm, 0), right = FindClicks(pcm, 1);
  ASSERT_EQ(right.size(), 64u);  // the whole incoming song is heard
  std::vector<Onset> intro(right.begin(), right.begin() + 32);
  const auto pairs = PairBeats(intro, left);
  ASSERT_EQ(pairs.size(), 32u);
  for (const BeatPair& p : pairs) {
    EXPECT_LT(std::abs(p.error), 1.0);
    NoteBeatError(p.error);
  }
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 1);
}

}  // namespace
