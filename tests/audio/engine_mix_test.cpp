// Mixing: the output of a scripted two-source mix does not depend on the pull
// size; pass-through at 44100 Hz; resampled pitch; the end of a mixer.
#include <cmath>
#include <numbers>

#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

class MixTest : public EngineTest {};

// The script's callbacks act on these (set before each run).
struct Script {
  HSTREAM mixer, a, b;
  HFX filter;
  int loops;
};
Script g_script;

void OnRateChange(HSYNC, DWORD, DWORD, void*) {
  ae::ChannelSetAttribute(g_script.b, BASS_ATTRIB_FREQ, 47250.0f);
  ae::ChannelSetAttribute(g_script.a, BASS_ATTRIB_VOL, 0.7f);
  g_script.filter = ae::ChannelSetFX(g_script.b, BASS_FX_BFX_BQF, 0);
  BASS_BFX_BQF p{BASS_BFX_BQF_HIGHPASS, 300.0f, 0, 0, 0.7f, 0, BASS_BFX_CHANALL};
  ae::FXSetParameters(g_script.filter, &p);
}
void OnLoop(HSYNC, DWORD ch, DWORD, void*) {
  if (g_script.loops++ < 3) ae::ChannelSetPosition(ch, 6000 * 8, BASS_POS_BYTE);
}
void OnFade(HSYNC, DWORD ch, DWORD, void*) {
  ae::ChannelSlideAttribute(ch, BASS_ATTRIB_VOL, 0.1f, 150);
  ae::ChannelSetAttribute(g_script.a, BASS_ATTRIB_FREQ, 41000.0f);
  ae::ChannelRemoveFX(g_script.b, g_script.filter);
  HFX damp = ae::ChannelSetFX(g_script.mixer, BASS_FX_BFX_DAMP, 1);
  BASS_BFX_DAMP d{0.44f, 0.03f, 0.01f, -1.0f, 0.035f, BASS_BFX_CHANALL};
  ae::FXSetParameters(damp, &d);
}
void OnHandOver(HSYNC, DWORD ch, DWORD, void*) {
  ae::MixerChannelRemove(ch);
  ae::ChannelSetPosition(g_script.mixer, 0, BASS_POS_BYTE);
  ae::ChannelSetAttribute(g_script.b, BASS_ATTRIB_FREQ, 44100.0f);
}

// RunScript: a two-deck mix with rate, volume, effect, seek and removal
// changes in callbacks, pulled in pulls of `chunk` frames as 16-bit data.
std::vector<std::int16_t> RunScript(const std::string& fa, const std::string& fb, std::int64_t chunk) {
  g_script = {};
  g_script.mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_STREAM_DECODE | BASS_MIXER_END);
  g_script.a = ae::StreamCreateFile(FALSE, fa.c_str(), 0, 0, EngineTest::kDeckFlags);
  g_script.b = ae::StreamCreateFile(FALSE, fb.c_str(), 0, 0, EngineTest::kDeckFlags);
  ae::MixerStreamAddChannel(g_script.mixer, g_script.a, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE);
  ae::MixerStreamAddChannel(g_script.mixer, g_script.b, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE);
  ae::ChannelSetAttribute(g_script.a, BASS_ATTRIB_FREQ, 43000.0f);
  ae::ChannelSetAttribute(g_script.b, BASS_ATTRIB_FREQ, 45500.0f);
  constexpr DWORD kMix = BASS_SYNC_MIXTIME | BASS_SYNC_POS;
  ae::MixerChannelSetSync(g_script.a, kMix, 5000 * 8, OnRateChange, nullptr);
  ae::MixerChannelSetSync(g_script.b, kMix, 9000 * 8, OnLoop, nullptr);
  ae::MixerChannelSetSync(g_script.a, kMix, 20000 * 8, OnFade, nullptr);
  ae::MixerChannelSetSync(g_script.a, kMix, 30000 * 8, OnHandOver, nullptr);
  std::vector<std::int16_t> out = EngineTest::Pull16(g_script.mixer, 200000, chunk);
  ae::StreamFree(g_script.mixer);
  return out;
}

TEST_F(MixTest, OutputIsTheSameForEveryPullSize) {
  std::string fa = Wav("a.wav", Tone(440.0, 44100, 40000, 0.6f));
  std::string fb = Wav("b.wav", Noise(50000, 0.5f, 7));
  std::vector<std::int16_t> reference = RunScript(fa, fb, 4096);
  // Deck b plays 50000 frames plus three loops of 3000 at rates near 44100.
  ASSERT_GT(reference.size(), 2u * 50000u);
  for (std::int64_t chunk : {1, 64, 1024}) {
    SCOPED_TRACE(chunk);
    std::vector<std::int16_t> out = RunScript(fa, fb, chunk);
    ASSERT_EQ(out.size(), reference.size());
    EXPECT_TRUE(out == reference);
  }
}

// A source at the mixer's rate passes through bit for bit, as 16-bit and as float.
TEST_F(MixTest, SourceAtOutputRatePassesThroughUnchanged) {
  Frames noise = Noise(30000, 0.9f, 11);
  std::string f = Wav("noise.wav", noise);
  for (DWORD mixer_flags : {DWORD(0), DWORD(BASS_SAMPLE_FLOAT)}) {
    HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_MIXER_END | mixer_flags);
    HSTREAM s = Open(f, kDeckFlags);
    ASSERT_TRUE(ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
    if (mixer_flags) {
      Frames out = PullFloat(m, 40000, 1000);
      EXPECT_TRUE(out == noise);
    } else {
      std::vector<std::int16_t> out = Pull16(m, 40000, 1000);
      EXPECT_TRUE(out == ToInt16(noise));
    }
    EXPECT_EQ(ae::ChannelIsActive(m), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(ae::ChannelIsActive(s), BASS_ACTIVE_STOPPED);  // freed with its end
    ae::StreamFree(m);
  }
}

// MeasureHz: frequency of a sine from its rising zero crossings, interpolated.
double MeasureHz(const Frames& f, int rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < f.size() / 2; ++i) {
    float y0 = f[2 * (i - 1)], y1 = f[2 * i];
    if (y0 < 0 && y1 >= 0) {
      double t = double(i - 1) + double(-y0) / double(y1 - y0);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * double(rate) / (last - first) : 0.0;
}

// A 1 kHz tone in a 42000 Hz file mixed at playback rate 44100 sounds at 1050 Hz.
TEST_F(MixTest, ToneRecordedAt42000SoundsHigherAt44100) {
  std::string f = Wav("tone.wav", Tone(1000.0, 42000, 42000, 0.8f), 42000);
  HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_END);
  HSTREAM s = Open(f, kDeckFlags);
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(ae::ChannelGetInfo(s, &info));
  EXPECT_EQ(info.freq, 42000u);
  ASSERT_TRUE(ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN));
  ASSERT_TRUE(ae::ChannelSetAttribute(s, BASS_ATTRIB_FREQ, 44100.0f));
  Frames out = PullFloat(m, 40000);
  EXPECT_NEAR(MeasureHz(out, 44100), 1050.0, 1.05);
  // And at its own rate it keeps its pitch.
  ASSERT_TRUE(ae::ChannelSetAttribute(s, BASS_ATTRIB_FREQ, 0.0f));
  ASSERT_TRUE(ae::ChannelSetPosition(s, 0, BASS_POS_BYTE));
  out = PullFloat(m, 40000);
  EXPECT_NEAR(MeasureHz(out, 44100), 1000.0, 1.0);
  ae::StreamFree(m);
}

// A mixer with BASS_MIXER_END ends with its last source: the pull that
// reaches the end is short, the next fails; without the flag it goes on
// with silence.
TEST_F(MixTest, MixerEndsWithItsLastSourceOnlyWhenAsked) {
  std::string f = Wav("short.wav", Constant(1000, 0.5f, 0.5f));
  HSTREAM ends = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_MIXER_END);
  HSTREAM runs = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE);
  HSTREAM s1 = Open(f, kDeckFlags), s2 = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(ends, s1, BASS_STREAM_AUTOFREE));
  ASSERT_TRUE(ae::MixerStreamAddChannel(runs, s2, 0));
  std::vector<std::int16_t> buf(2 * 4096);
  EXPECT_EQ(ae::ChannelGetData(ends, buf.data(), 4096 * 4), 1000u * 4);
  EXPECT_EQ(ae::ChannelGetData(ends, buf.data(), 4096 * 4), DWORD(-1));
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_ENDED);
  EXPECT_EQ(ae::ChannelIsActive(ends), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(ae::ChannelGetData(runs, buf.data(), 4096 * 4), 4096u * 4);
  EXPECT_EQ(buf[2 * 4000], 0);
  EXPECT_EQ(ae::ChannelIsActive(runs), BASS_ACTIVE_PLAYING);
  // The source without AUTOFREE left its mixer but still exists.
  EXPECT_EQ(ae::ChannelGetLength(s2, BASS_POS_BYTE), 8000u);
  EXPECT_EQ(ae::ChannelGetLength(s1, BASS_POS_BYTE), QWORD(-1));
  // A new source brings the ended mixer back.
  HSTREAM s3 = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(ends, s3, BASS_STREAM_AUTOFREE));
  EXPECT_EQ(ae::ChannelIsActive(ends), BASS_ACTIVE_PLAYING);
  EXPECT_EQ(ae::ChannelGetData(ends, buf.data(), 4096 * 4), 1000u * 4);
}

}  // namespace
}  // namespace audio_test
