// One mix with every kind of callback (prestart, loop, fades, beat filter,
// gain control, jingle, three songs at three rates) rendered again and again:
// the output does not depend on how the test pulls it, and the playing mixer
// sends the same samples to the output device. Also the parameter blocks of
// the effects the engine lays on.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "common/audio_library.h"
#include "player/settings/mix_settings.h"
#include "player/program/player_state.h"
#include "player/mix/transition_effects.h"
#include "device_capture.h"
#include "transition_harness.h"

namespace {

constexpr double kShortBeat = 0.05;

class RichMixTest : public TransitionTest {
 protected:
  // PrepareRichMix: the collection and settings of the rich mix, prepared.
  void PrepareRichMix(bool decoding) {
    MixSettings.BeatFilter = 1;
    MixSettings.Damp = 1;
    WriteJingle("cont.wav", 1.5, {{0.2, 0, 0.3f}, {1.2, 1, 0.3f}});
    FixtureSong a = EvenSong(1.0, 0, kShortBeat);
    a.breakfade = 1;
    a.breakcontinue = 0.2;
    a.length += 0.2;
    FixtureSong b = EvenSong(1.03, 1, kShortBeat, 0.3);
    b.introfade = 1;
    b.introprefix = 0.3;
    const double fileBeat = kShortBeat * 1.03;
    b.introloopstart = b.introstart + 8 * fileBeat;
    b.introloopend = b.introstart + 16 * fileBeat;
    b.introlooprepeat = 1;
    CutSection(b, true, 24, fileBeat);
    b.breakmute = 0.3;
    FixtureSong c = EvenSong(0.97, 0, kShortBeat);
    PrepareMix(AddSongs({a, b, c}), decoding);
    LayJingle("2");
  }
};

TEST_F(RichMixTest, OutputIsTheSameForEveryPullSize) {
  std::vector<float> first;
  for (const int pull : {4096, 1024, 64, 1}) {
    SCOPED_TRACE("pull " + std::to_string(pull));
    ReleaseMix();
    PrepareRichMix(true);
    const std::vector<float> pcm = Render(pull);
    if (first.empty()) {
      first = pcm;
      // Three songs, beats of all three heard.
      ASSERT_GT(pcm.size(), static_cast<size_t>(Frames(8.0)) * 2);
      continue;
    }
    ASSERT_EQ(pcm.size(), first.size());
    size_t differing = 0;
    for (size_t i = 0; i < pcm.size(); ++i) differing += pcm[i] != first[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
  }
}

// The playing mixer, captured by SDL's disk audio driver, against the same
// mix rendered by pulling: the device receives the rendered samples.
TEST_F(RichMixTest, PlayingMixerSendsTheRenderedSamplesToTheDevice) {
  PrepareRichMix(true);
  const std::vector<float> rendered = Render(1024);
  ReleaseMix();

  const std::string capture = folder_ + "device.raw";
  bool started = false;
  ASSERT_NO_FATAL_FAILURE(StartOnDiskDevice(capture, started));
  if (!started) GTEST_SKIP() << "SDL has no disk audio driver here";
  PrepareRichMix(false);
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  ASSERT_TRUE(BASS_ChannelPlay(mixer, TRUE));
  PlayToEnd(mixer);  // the mix is about 12 s long and plays in real time
  ReleaseMix();
  ASSERT_TRUE(BASS_Free());
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));

  ExpectSameFromFirstSound(rendered, ReadCapture(capture));
}

// The gain control on the mixer and every stream of the mix, the beat
// filter on the incoming song, each with its parameter block.
TEST_F(RichMixTest, EffectsCarryTheirParameterBlocks) {
  PrepareRichMix(true);
  Render(1024, 3.0);  // past the first mix point
  int damps = 0, filters = 0;
  for (const EngineCall& c : Calls()) {
    if (c.what != "fx") continue;
    const auto priority = static_cast<int>(reinterpret_cast<intptr_t>(c.proc));
    const auto fx = static_cast<HFX>(c.position);
    if (static_cast<DWORD>(c.value) == BASS_FX_BFX_DAMP) {
      ++damps;
      EXPECT_EQ(priority, 1);
      BASS_BFX_DAMP p{};
      ASSERT_TRUE(BASS_FXGetParameters(fx, &p));
      EXPECT_EQ(p.fTarget, 0.44f);
      EXPECT_EQ(p.fQuiet, 0.03f);
      EXPECT_EQ(p.fRate, 0.01f);
      EXPECT_EQ(p.fDelay, 0.035f);
      EXPECT_EQ(p.lChannel, BASS_BFX_CHANALL);
    } else if (static_cast<DWORD>(c.value) == BASS_FX_BFX_BQF) {
      ++filters;
      EXPECT_EQ(priority, 0);
      BASS_BFX_BQF p{};
      ASSERT_TRUE(BASS_FXGetParameters(fx, &p));
      EXPECT_EQ(p.lFilter, BASS_BFX_BQF_HIGHPASS);
      EXPECT_EQ(p.fCenter, 300.0f);
      EXPECT_EQ(p.fQ, 0.7f);
      EXPECT_EQ(p.lChannel, BASS_BFX_CHANALL);
    }
  }
  // Mixer, first song, second song (when armed), jingle (at its start).
  EXPECT_EQ(damps, 4);
  EXPECT_EQ(filters, 1);
}

}  // namespace
