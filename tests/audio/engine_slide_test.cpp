// Attribute slides count frames of the output timeline of the mixer a
// stream plays through, also when a decoding mixer is pulled faster than
// real time.
#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

class SlideTest : public EngineTest {};

TEST_F(SlideTest, EndsOnItsTargetAfterTheRightNumberOfOutputFrames) {
  std::string f = Wav("dc.wav", Constant(44100, 0.5f, 0.5f));
  // At a playback rate of 55125 the source is consumed faster, the slide is not.
  HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  HSTREAM s = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN));
  ASSERT_TRUE(ae::ChannelSetAttribute(s, BASS_ATTRIB_FREQ, 55125.0f));
  ASSERT_TRUE(ae::ChannelSlideAttribute(s, BASS_ATTRIB_VOL, 0.0f, 100));  // 4410 frames
  EXPECT_TRUE(ae::ChannelIsSliding(s, BASS_ATTRIB_VOL));
  Frames a = PullFloat(m, 4409, 1000);
  EXPECT_TRUE(ae::ChannelIsSliding(s, BASS_ATTRIB_VOL));
  EXPECT_TRUE(ae::ChannelIsSliding(s, 0));
  EXPECT_FALSE(ae::ChannelIsSliding(s, BASS_ATTRIB_FREQ));
  EXPECT_GT(a[2 * 4408], 0.0f);
  Frames b = PullFloat(m, 100, 7);
  EXPECT_FALSE(ae::ChannelIsSliding(s, BASS_ATTRIB_VOL));
  EXPECT_EQ(b[0], 0.0f);
  EXPECT_EQ(b[2 * 99], 0.0f);
  // The ramp is linear: halfway it is half the level.
  EXPECT_NEAR(a[2 * 2204], 0.25f, 0.001f);
}

TEST_F(SlideTest, SettingTheAttributeCancelsTheSlide) {
  std::string f = Wav("dc.wav", Constant(44100, 0.5f, 0.5f));
  HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  HSTREAM s = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN));
  ASSERT_TRUE(ae::ChannelSlideAttribute(s, BASS_ATTRIB_VOL, 0.0f, 1000));
  PullFloat(m, 1000);
  ASSERT_TRUE(ae::ChannelSetAttribute(s, BASS_ATTRIB_VOL, 0.8f));
  EXPECT_FALSE(ae::ChannelIsSliding(s, BASS_ATTRIB_VOL));
  Frames after = PullFloat(m, 50000);
  EXPECT_FLOAT_EQ(after[0], 0.4f);
  EXPECT_FLOAT_EQ(after[2 * 40000], 0.4f);
}

// A slide set before its stream is plugged (an intro fade-in set just before
// the song enters the mix) counts on the timeline of the mixer it then plays
// through, not at the file's own rate: a 48000 Hz file in a 44100 Hz mixer
// ends a 100 ms slide after 4410 output frames, not after 4800.
TEST_F(SlideTest, SlideSetBeforePluggingCountsOnTheMixersTimeline) {
  std::string f = Wav("dc48.wav", Constant(48000, 0.5f, 0.5f), 48000);
  HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  HSTREAM s = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::ChannelSetAttribute(s, BASS_ATTRIB_FREQ, 44100.0f));
  ASSERT_TRUE(ae::ChannelSetAttribute(s, BASS_ATTRIB_VOL, 0.3f));
  ASSERT_TRUE(ae::ChannelSlideAttribute(s, BASS_ATTRIB_VOL, 0.9f, 100));
  ASSERT_TRUE(ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN));
  Frames a = PullFloat(m, 4409, 1000);
  EXPECT_TRUE(ae::ChannelIsSliding(s, BASS_ATTRIB_VOL));
  EXPECT_LT(a[2 * 4408], 0.45f);
  Frames b = PullFloat(m, 10, 3);
  EXPECT_FALSE(ae::ChannelIsSliding(s, BASS_ATTRIB_VOL));
  EXPECT_FLOAT_EQ(b[0], 0.45f);
}

// A rate slide changes pitch frame by frame and ends on its target.
TEST_F(SlideTest, RateSlidesEndOnTheirTarget) {
  std::string f = Wav("dc.wav", Constant(44100, 0.5f, 0.5f));
  HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  HSTREAM s = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(m, s, BASS_MIXER_NORAMPIN));
  ASSERT_TRUE(ae::ChannelSlideAttribute(s, BASS_ATTRIB_FREQ, 88200.0f, 10));  // 441 frames
  PullFloat(m, 441, 50);
  EXPECT_FALSE(ae::ChannelIsSliding(s, BASS_ATTRIB_FREQ));
  QWORD before = ae::ChannelGetPosition(s, BASS_POS_BYTE);
  PullFloat(m, 1000);
  EXPECT_EQ(ae::ChannelGetPosition(s, BASS_POS_BYTE) - before, 2000u * 8);
}

TEST_F(SlideTest, OutOfRangeValuesChangeNothing) {
  std::string f = Wav("dc.wav", Constant(100, 0.5f, 0.5f));
  HSTREAM s = Open(f, kDeckFlags);
  EXPECT_FALSE(ae::ChannelSetAttribute(s, BASS_ATTRIB_VOL, -0.5f));
  EXPECT_FALSE(ae::ChannelSetAttribute(s, BASS_ATTRIB_FREQ, 5.0f));
  EXPECT_FALSE(ae::ChannelSlideAttribute(s, 77, 1.0f, 10));
  EXPECT_FALSE(ae::ChannelIsSliding(s, 0));
  EXPECT_FALSE(ae::SetVolume(90.0f));
  EXPECT_EQ(ae::GetVolume(), 1.0f);
}

}  // namespace
}  // namespace audio_test
