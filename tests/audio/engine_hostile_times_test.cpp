// Times from other programs' rows reach the engine as they parse: 1e308 s,
// infinities, NaN, huge negative values. Every call that turns such a time
// (or a delay) into frames or bytes gives a defined result: nothing below 0,
// and past any stream a position that seeking refuses and no sync reaches.
// The sanitizer build checks each conversion and stops at the first beyond
// its range.
#include <cmath>
#include <limits>

#include "tests/audio/engine_fixture.h"
#include "tests/support/hostile_times.h"

namespace audio_test {
namespace {

class HostileTimesTest : public EngineTest {};

constexpr QWORD kFarFrames = QWORD{1} << 53;

void CountSync(HSYNC, DWORD, DWORD, void* user) { ++*static_cast<int*>(user); }

TEST_F(HostileTimesTest, SecondsBeyondEveryRangeGiveDefinedPositions) {
  const std::string f = Wav("one.wav", Constant(44100, 0.1f, 0.1f));
  const HSTREAM view = Open(f, kViewFlags), deck = Open(f, kDeckFlags);
  const HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  ASSERT_NE(view, 0u);
  ASSERT_NE(deck, 0u);
  ASSERT_NE(mixer, 0u);
  const QWORD length = ae::ChannelGetLength(view, BASS_POS_BYTE);
  auto times = test_support::HostileTimes();
  times.push_back({"largest double", std::numeric_limits<double>::max()});
  times.push_back({"smallest denormal", std::numeric_limits<double>::denorm_min()});
  for (const auto& t : times) {
    SCOPED_TRACE(t.text);
    const bool far = t.seconds > 1e6;
    const QWORD b = ae::ChannelSeconds2Bytes(view, t.seconds);
    EXPECT_EQ(b, far ? kFarFrames * 4 : 0u);
    EXPECT_EQ(ae::ChannelSeconds2Bytes(deck, t.seconds), far ? kFarFrames * 8 : 0u);
    EXPECT_EQ(ae::ChannelSeconds2Bytes(mixer, t.seconds), far ? kFarFrames * 8 : 0u);
    // Back to seconds and forth again: the same position, a finite time.
    const double back = ae::ChannelBytes2Seconds(view, b);
    EXPECT_TRUE(std::isfinite(back) && back >= 0) << back;
    EXPECT_EQ(ae::ChannelSeconds2Bytes(view, back), b);
    // Past the stream a seek is refused and the stream stays where it was.
    EXPECT_EQ(ae::ChannelSetPosition(view, b, BASS_POS_BYTE) != FALSE, b <= length);
    ASSERT_TRUE(ae::ChannelSetPosition(view, 0, BASS_POS_BYTE));
    // A sync there, on a song pulled through a mixer as the player pulls its
    // decks, fires only for a position the song reaches.
    const HSTREAM song = Open(f, kDeckFlags);
    const HSTREAM pull = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    int fired = 0;
    ASSERT_NE(ae::ChannelSetSync(song, BASS_SYNC_POS | BASS_SYNC_MIXTIME, ae::ChannelSeconds2Bytes(song, t.seconds),
                                 CountSync, &fired),
              0u);
    ASSERT_TRUE(ae::MixerStreamAddChannel(pull, song, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
    PullFloat(pull, 2 * 44100);
    EXPECT_EQ(fired, far ? 0 : 1);
    ae::StreamFree(pull);
  }
}

// The tempo of a range that reaches past the file (or begins there) is the
// tempo of what the file holds of it, or none: never a conversion beyond its
// range.
TEST_F(HostileTimesTest, ATempoRangePastTheFileEndsAtItsEnd) {
  const HSTREAM s = Open(Wav("one.wav", Constant(44100, 0.1f, 0.1f)), kViewFlags);
  ASSERT_NE(s, 0u);
  for (const auto& t : test_support::HostileTimes()) {
    SCOPED_TRACE(t.text);
    for (const auto& [begin, end] : {std::pair{0.0, t.seconds}, {t.seconds, t.seconds * 2}, {1.0, t.seconds}}) {
      const float bpm = ae::FxBpmDecodeGet(s, begin, end, 0, 0, nullptr, nullptr);
      // A second of a constant holds no beat: refused either way.
      EXPECT_EQ(bpm, -1.0f);
    }
  }
}

// A gain control told to hold its gain for ever (an infinite or the largest
// delay) holds it; the samples stay within the target.
TEST_F(HostileTimesTest, AGainControlHoldsForAnEndlessDelay) {
  for (float delay : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max()}) {
    SCOPED_TRACE(delay);
    const std::string f = Wav("tone.wav", Tone(440.0, 44100, 44100, 0.9f));
    const HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    const HSTREAM s = Open(f, kDeckFlags);
    ASSERT_TRUE(ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
    const HFX fx = ae::ChannelSetFX(m, BASS_FX_BFX_DAMP, 1);
    BASS_BFX_DAMP d{0.44f, 0.03f, 0.01f, -1.0f, delay, BASS_BFX_CHANALL};
    ASSERT_TRUE(ae::FXSetParameters(fx, &d));
    const Frames out = PullFloat(m, 44100);
    ASSERT_EQ(out.size(), 2u * 44100);
    for (float v : out) ASSERT_LE(std::fabs(v), 0.44f + 1e-4f);
    ae::StreamFree(m);
  }
}

}  // namespace
}  // namespace audio_test
