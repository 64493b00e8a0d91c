// Effects: the high-pass biquad and the gain control, their parameters and
// their order.
#include <cmath>

#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

class EffectsTest : public EngineTest {};

double Rms(const Frames& f, size_t from) {
  double sum = 0;
  for (size_t i = 2 * from; i < f.size(); i += 2) sum += double(f[i]) * f[i];
  return std::sqrt(sum / double(f.size() / 2 - from));
}

// Frames of a tone through a decoding mixer with the given effects on the source.
Frames ThroughFilter(const std::string& file, double hz_cutoff, bool with_filter) {
  HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  HSTREAM s = ae::StreamCreateFile(FALSE, file.c_str(), 0, 0, EngineTest::kDeckFlags);
  ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE);
  if (with_filter) {
    HFX fx = ae::ChannelSetFX(s, BASS_FX_BFX_BQF, 0);
    BASS_BFX_BQF p{BASS_BFX_BQF_HIGHPASS, float(hz_cutoff), 0, 0, 0.7f, 0, BASS_BFX_CHANALL};
    EXPECT_TRUE(ae::FXSetParameters(fx, &p));
    BASS_BFX_BQF back{};
    EXPECT_TRUE(ae::FXGetParameters(fx, &back));
    EXPECT_EQ(back.fCenter, float(hz_cutoff));
  }
  Frames out = EngineTest::PullFloat(m, 22050);
  ae::StreamFree(m);
  return out;
}

TEST_F(EffectsTest, HighPassKeepsHighsAndCutsLows) {
  std::string low = Wav("low.wav", Tone(60.0, 44100, 22050, 0.5f));
  std::string high = Wav("high.wav", Tone(3000.0, 44100, 22050, 0.5f));
  double low_ratio = Rms(ThroughFilter(low, 300.0, true), 4410) / Rms(ThroughFilter(low, 300.0, false), 4410);
  double high_ratio = Rms(ThroughFilter(high, 300.0, true), 4410) / Rms(ThroughFilter(high, 300.0, false), 4410);
  EXPECT_LT(low_ratio, 0.05);             // two octaves and more below: -26 dB or less
  EXPECT_NEAR(high_ratio, 1.0, 0.02);     // far above: unchanged
}

// The gain control brings a loud and a quiet signal towards the target level
// and never lets a peak exceed it.
TEST_F(EffectsTest, GainControlMovesTowardsTheTarget) {
  for (float amplitude : {0.9f, 0.1f}) {
    SCOPED_TRACE(amplitude);
    std::string f = Wav("tone.wav", Tone(440.0, 44100, 3 * 44100, amplitude));
    HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    HSTREAM s = Open(f, kDeckFlags);
    ASSERT_TRUE(ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
    HFX fx = ae::ChannelSetFX(m, BASS_FX_BFX_DAMP, 1);
    BASS_BFX_DAMP d{0.44f, 0.03f, 0.01f, -1.0f, 0.035f, BASS_BFX_CHANALL};
    ASSERT_TRUE(ae::FXSetParameters(fx, &d));
    Frames out = PullFloat(m, 3 * 44100);
    float peak_end = 0, peak_all = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      peak_all = std::max(peak_all, std::fabs(out[i]));
      if (i > out.size() - 4410 * 2) peak_end = std::max(peak_end, std::fabs(out[i]));
    }
    EXPECT_LE(peak_all, std::max(0.44f, amplitude) + 1e-4f);
    if (amplitude > 0.44f) {
      EXPECT_NEAR(peak_end, 0.44f, 0.01f);
    } else {
      EXPECT_GT(peak_end, amplitude * 3.0f);
    }
    ae::StreamFree(m);
  }
}

// Effects run in priority order, higher first: a gain control before a
// high-pass sees the low tone, after it sees almost nothing (and raises it).
TEST_F(EffectsTest, HigherPriorityRunsFirst) {
  std::string f = Wav("low.wav", Tone(60.0, 44100, 44100, 0.8f));
  auto run = [&](int damp_priority) {
    HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    HSTREAM s = Open(f, kDeckFlags);
    ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE);
    HFX hp = ae::ChannelSetFX(s, BASS_FX_BFX_BQF, 0);
    BASS_BFX_BQF p{BASS_BFX_BQF_HIGHPASS, 1000.0f, 0, 0, 0.7f, 0, BASS_BFX_CHANALL};
    ae::FXSetParameters(hp, &p);
    HFX gc = ae::ChannelSetFX(s, BASS_FX_BFX_DAMP, damp_priority);
    BASS_BFX_DAMP d{0.44f, 0.0001f, 0.5f, -1.0f, 0.01f, BASS_BFX_CHANALL};
    ae::FXSetParameters(gc, &d);
    Frames out = PullFloat(m, 44100);
    ae::StreamFree(m);
    return Rms(out, 22050);
  };
  EXPECT_GT(run(-1), 2.0 * run(1));
}

TEST_F(EffectsTest, UnknownTypesAndBadParametersAreRefused) {
  std::string f = Wav("dc.wav", Constant(100, 0.5f, 0.5f));
  HSTREAM s = Open(f, kDeckFlags);
  EXPECT_EQ(ae::ChannelSetFX(s, 0x12345, 0), 0u);
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_ILLTYPE);
  HFX fx = ae::ChannelSetFX(s, BASS_FX_BFX_BQF, 0);
  BASS_BFX_BQF bad{7, 300.0f, 0, 0, 0.7f, 0, BASS_BFX_CHANALL};
  EXPECT_FALSE(ae::FXSetParameters(fx, &bad));
  EXPECT_FALSE(ae::FXSetParameters(fx, nullptr));
  EXPECT_TRUE(ae::ChannelRemoveFX(s, fx));
  EXPECT_FALSE(ae::ChannelRemoveFX(s, fx));
}

}  // namespace
}  // namespace audio_test
