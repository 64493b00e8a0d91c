// Handles: never 0, never reused, and a stale or unknown handle makes every
// call do nothing and fail.
#include <set>

#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

// Checks that handles of streams, mixers, syncs and effects are never 0 and never repeat, even
// across an engine restart, and that every call given a freed, zero or unknown handle fails with a
// failure value such as FALSE, 0, -1 or BASS_ACTIVE_STOPPED. Freeing a mixer frees only its
// AUTOFREE sources, and removing an AUTOFREE source from its mixer frees it.
class HandleTest : public EngineTest {};

// Does nothing; it only gives ChannelSetSync a procedure to register.
void NoSync(HSYNC, DWORD, DWORD, void*) {}

TEST_F(HandleTest, StaleHandlesDoNothing) {
  std::string f = Wav("dc.wav", Constant(1000, 0.5f, 0.5f));
  HSTREAM s = Open(f, kDeckFlags);
  HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE);
  HSYNC y = ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 0, NoSync, nullptr);
  HFX fx = ae::ChannelSetFX(s, BASS_FX_BFX_DAMP, 1);
  // Every handle must exist before the frees, so a later failure shows a stale handle rather than
  // one that was never made.
  ASSERT_TRUE(s && m && y && fx);
  // Freeing s also takes its sync y and effect fx with it; both are used as stale handles below.
  ASSERT_TRUE(ae::StreamFree(s));
  ASSERT_TRUE(ae::StreamFree(m));
  float buf[64];
  BASS_CHANNELINFO info{};
  BASS_BFX_DAMP damp{0.44f, 0.03f, 0.01f, -1.0f, 0.035f, BASS_BFX_CHANALL};
  // Two freed handles, 0, and a value not handed out in this test.
  for (DWORD h : {s, m, DWORD(0), DWORD(0xFFFFFFF0)}) {
    SCOPED_TRACE(h);
    EXPECT_FALSE(ae::StreamFree(h));
    EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(ae::ChannelGetLength(h, BASS_POS_BYTE), QWORD(-1));
    EXPECT_EQ(ae::ChannelBytes2Seconds(h, 100), -1.0);
    EXPECT_EQ(ae::ChannelSeconds2Bytes(h, 1.0), QWORD(-1));
    EXPECT_EQ(ae::ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(ae::ChannelGetInfo(h, &info));
    EXPECT_FALSE(ae::ChannelPlay(h, FALSE));
    EXPECT_FALSE(ae::ChannelStop(h));
    EXPECT_FALSE(ae::ChannelPause(h));
    EXPECT_FALSE(ae::ChannelSetAttribute(h, BASS_ATTRIB_VOL, 0.5f));
    EXPECT_FALSE(ae::ChannelSlideAttribute(h, BASS_ATTRIB_VOL, 0.5f, 10));
    EXPECT_FALSE(ae::ChannelIsSliding(h, BASS_ATTRIB_VOL));
    EXPECT_FALSE(ae::ChannelSetPosition(h, 0, BASS_POS_BYTE));
    EXPECT_EQ(ae::ChannelGetPosition(h, BASS_POS_BYTE), QWORD(-1));
    // A failed pull gives DWORD(-1), not 0, so it cannot pass for an empty read.
    EXPECT_EQ(ae::ChannelGetData(h, buf, sizeof buf), DWORD(-1));
    EXPECT_EQ(ae::ChannelSetSync(h, BASS_SYNC_MIXTIME, 0, NoSync, nullptr), 0u);
    EXPECT_FALSE(ae::ChannelRemoveSync(h, y));
    EXPECT_EQ(ae::ChannelSetFX(h, BASS_FX_BFX_DAMP, 1), 0u);
    EXPECT_FALSE(ae::ChannelRemoveFX(h, fx));
    EXPECT_FALSE(ae::MixerStreamAddChannel(h, s, 0));
    EXPECT_FALSE(ae::MixerChannelRemove(h));
    EXPECT_EQ(ae::MixerChannelGetPosition(h, BASS_POS_BYTE), QWORD(-1));
    EXPECT_FALSE(ae::MixerChannelSetPosition(h, 0, BASS_POS_BYTE));
    EXPECT_EQ(ae::MixerChannelSetSync(h, BASS_SYNC_MIXTIME, 0, NoSync, nullptr), 0u);
    EXPECT_FALSE(ae::MixerChannelRemoveSync(h, y));
  }
  // fx belonged to the freed stream s, so its parameters can neither be set nor read.
  EXPECT_FALSE(ae::FXSetParameters(fx, &damp));
  EXPECT_FALSE(ae::FXGetParameters(fx, &damp));
}

TEST_F(HandleTest, HandlesAreNeverReused) {
  std::string f = Wav("dc.wav", Constant(100, 0.5f, 0.5f));
  std::set<DWORD> seen;
  // Each round frees s and m before the next, so an engine that reused freed handles would repeat
  // one and make insert fail.
  for (int i = 0; i < 20; ++i) {
    HSTREAM s = Open(f, kDeckFlags);
    HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE);
    HSYNC y = ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 0, NoSync, nullptr);
    for (DWORD h : {s, m, y}) {
      EXPECT_NE(h, 0u);
      EXPECT_TRUE(seen.insert(h).second) << h;
    }
    ae::StreamFree(s);
    ae::StreamFree(m);
  }
  // Also across a restart of the engine.
  ASSERT_TRUE(ae::Free());
  // After the restart the new handle must still differ from all 60 handles seen before it.
  ASSERT_TRUE(ae::Init(-1, 44100, 0, nullptr, nullptr));
  HSTREAM s = Open(f, kDeckFlags);
  EXPECT_TRUE(seen.insert(s).second);
}

// Freeing a mixer frees the sources plugged with BASS_STREAM_AUTOFREE and
// lets the others go; removing an AUTOFREE source frees it.
TEST_F(HandleTest, AutofreeSourcesGoWithTheirMixerOrRemoval) {
  std::string f = Wav("dc.wav", Constant(1000, 0.5f, 0.5f));
  HSTREAM m = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE);
  HSTREAM a = Open(f, kDeckFlags), b = Open(f, kDeckFlags), c = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(m, a, BASS_STREAM_AUTOFREE));
  ASSERT_TRUE(ae::MixerStreamAddChannel(m, b, 0));
  ASSERT_TRUE(ae::MixerStreamAddChannel(m, c, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  // A source already in a mixer cannot be added a second time.
  EXPECT_FALSE(ae::MixerStreamAddChannel(m, a, 0));  // already plugged
  // c was plugged with AUTOFREE, so removing it frees it and the next free fails.
  EXPECT_TRUE(ae::MixerChannelRemove(c));
  EXPECT_FALSE(ae::StreamFree(c));
  // Freeing m frees a with it, while b, plugged without AUTOFREE, stays a stream.
  EXPECT_TRUE(ae::StreamFree(m));
  EXPECT_FALSE(ae::StreamFree(a));
  EXPECT_FALSE(ae::MixerChannelRemove(b));  // no longer in a mixer
  EXPECT_TRUE(ae::StreamFree(b));
}

}  // namespace
}  // namespace audio_test
