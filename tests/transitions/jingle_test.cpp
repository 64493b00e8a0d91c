// Jingles laid over the outgoing song's break end, measured in the rendered
// mix: where a jingle starts, that a still playing one is cut at the next
// mix point, that one is plugged once, and that jingles that never play are
// freed.
#include <cmath>

#include "common/audio_library.h"
#include "player/mix/transition_state.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "transition_harness.h"

namespace {

constexpr double kBreakEnd = 8.0;  // of an even song; it plays at 44100 Hz from output 0

class JingleTest : public TransitionTest {
 protected:
  // A song that plays without a sound of its own.
  static FixtureSong Silent(int channel) {
    FixtureSong s = EvenSong(1.0, channel);
    s.clicks.clear();
    return s;
  }
  uint32_t Jingle() {
    auto lock = LockEngine();
    return JingleStream;
  }
  int CountCalls(const std::string& what, uint32_t handle) {
    int n = 0;
    for (const EngineCall& c : Calls()) n += (c.what == what && c.handle == handle) ? 1 : 0;
    return n;
  }
};

// The jingle's end, or its continue point, meets the outgoing song's break
// end in the outgoing song's own time: a click 0.25 s before either sounds
// with the outgoing song's click 0.25 s before its break end.
struct MeetCase {
  const char* name;
  const char* id;
  const char* file;
  double length;
  double meetsAt;  // jingle time that meets the break end
};

class JingleMeetTest : public JingleTest, public ::testing::WithParamInterface<MeetCase> {};

TEST_P(JingleMeetTest, MeetsTheBreakEnd) {
  const MeetCase& c = GetParam();
  FixtureSong outgoing = EvenSong(1.0, 0);
  outgoing.clicks.push_back({kBreakEnd - 0.25, 0, 0.5f});
  WriteJingle(c.file, c.length, {{c.meetsAt - 0.25, 1, 0.5f}});
  PrepareMix(AddSongs({outgoing, Silent(1)}));
  LayJingle(c.id);
  const std::vector<float> pcm = Render(1024);
  const auto left = FindClicks(pcm, 0), right = FindClicks(pcm, 1);
  ASSERT_EQ(right.size(), 1u);
  const Onset* partner = ClickAt(left, right[0].frame, 100);
  ASSERT_NE(partner, nullptr);
  EXPECT_LT(std::abs(right[0].frame - partner->frame), 1.0);
  EXPECT_NEAR(partner->frame, Frames(kBreakEnd - 0.25) + kClickHalfWidth * kFixtureRate, 0.05);
  NoteBeatError(right[0].frame - partner->frame);
}

INSTANTIATE_TEST_SUITE_P(Jingles, JingleMeetTest,
                         ::testing::Values(MeetCase{"end", "1", "end.wav", 1.0, 1.0},
                                           MeetCase{"continuePoint", "2", "cont.wav", 1.5, kContinueJingleAt}),
                         [](const auto& info) { return std::string(info.param.name); });

// A jingle that runs on past the song end plays over the incoming song until
// the next mix point, where it is cut at that very frame.
TEST_F(JingleTest, StillPlayingJingleIsCutAtTheNextMixPoint) {
  WriteJingle("long.wav", 6.0, {}, {{0, 6.0, 1, 0.2f}});
  PrepareMix(AddSongs({Silent(0), Silent(1), Silent(0)}));
  LayJingle("3");
  const uint32_t first = Jingle();
  const std::vector<float> pcm = Render(1024);
  auto right = [&](double frame) { return pcm[static_cast<size_t>(frame) * 2 + 1]; };
  // It starts 0.5 s (its continue point) before the break end.
  const double start = std::floor(Frames(kBreakEnd - kLongJingleContinueAt));
  EXPECT_EQ(right(start - 1), 0.0f);
  EXPECT_EQ(right(start), 0.2f);
  // The second song's mix point: it entered at 4.8 s at its 0.4 s and
  // reaches its break begin (4.8 s) 4.4 s later.
  const double cut = std::floor(Frames(4.8)) + std::floor(Frames(4.8)) - std::floor(Frames(0.4));
  EXPECT_EQ(right(cut - 1), 0.2f);
  for (double f = cut; f < cut + Frames(2.0); f += 1) ASSERT_EQ(right(f), 0.0f) << "frame " << f;
  // The next transition's jingle is a new stream; the cut one is gone.
  EXPECT_NE(Jingle(), first);
  EXPECT_EQ(BASS_ChannelGetLength(first, BASS_POS_BYTE), QWORD(-1));
}

// A jingle whose start lies inside a break loop is reached on every pass; it
// is plugged (and given its gain control) once.
TEST_F(JingleTest, JingleStartInsideABreakLoopPlugsOnce) {
  MixSettings.Damp = 1;
  FixtureSong outgoing = Silent(0);
  outgoing.breakloopstart = outgoing.breakstart + 0.8;  // 5.6 .. 6.4, played three times
  outgoing.breakloopend = outgoing.breakstart + 1.6;
  outgoing.breaklooprepeat = 2;
  CutSection(outgoing, false, 16, kBeat);
  WriteJingle("end.wav", 0.6, {{0.3, 1, 0.5f}});  // starts at 5.8, inside the loop
  PrepareMix(AddSongs({outgoing, Silent(1)}));
  LayJingle("1");
  const std::vector<float> pcm = Render(1024);
  const uint32_t jingle = Jingle();
  ASSERT_NE(jingle, 0u);
  EXPECT_EQ(CountCalls("plug", jingle), 1);
  EXPECT_EQ(CountCalls("fx", jingle), 1);
  const auto right = FindClicks(pcm, 1, 0.001);
  ASSERT_EQ(right.size(), 1u);
  // The gain control moves the click's centre by a sample or two.
  EXPECT_NEAR(right[0].frame, Frames(6.1) + kClickHalfWidth * kFixtureRate, 3.0);
}

// Jingles that never sound are freed: one longer than the song up to its
// break end at once, one whose start the song had passed at the next mix
// point.
TEST_F(JingleTest, JinglesThatNeverPlayAreFreed) {
  WriteJingle("end.wav", 9.0, {{1.0, 1, 0.5f}});  // longer than the 8 s up to the break end
  PrepareMix(AddSongs({Silent(0), Silent(1)}));
  LayJingle("1");
  std::vector<float> pcm = Render(1024);
  const uint32_t tooLong = Jingle();
  ASSERT_NE(tooLong, 0u);
  EXPECT_EQ(CountCalls("free", tooLong), 1);
  EXPECT_EQ(BASS_ChannelGetLength(tooLong, BASS_POS_BYTE), QWORD(-1));
  EXPECT_TRUE(FindClicks(pcm, 1, 0.001).empty());
}

TEST_F(JingleTest, JingleBehindTheSongIsFreedAtTheNextMixPoint) {
  WriteJingle("end.wav", 4.0, {{1.0, 1, 0.5f}});  // would start at 4.0 s, before the mix point
  PrepareMix(AddSongs({Silent(0), Silent(1), Silent(0)}));
  LayJingle("1");
  std::vector<float> pcm = Render(1024, 5.0);  // past the first mix point
  const uint32_t first = Jingle();
  ASSERT_NE(first, 0u);
  EXPECT_EQ(CountCalls("free", first), 0);
  const std::vector<float> rest = Render(1024);
  pcm.insert(pcm.end(), rest.begin(), rest.end());
  const uint32_t second = Jingle();
  EXPECT_NE(second, first);
  EXPECT_EQ(CountCalls("plug", first), 0);
  EXPECT_EQ(CountCalls("free", first), 1);
  EXPECT_EQ(BASS_ChannelGetLength(first, BASS_POS_BYTE), QWORD(-1));
  EXPECT_TRUE(FindClicks(pcm, 1, 0.001).empty());
}

}  // namespace
