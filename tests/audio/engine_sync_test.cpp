// Mix-time position syncs: exact frame, splitting of the block, every
// crossing, setting order, and callbacks that call the engine again.
#include <atomic>
#include <mutex>
#include <vector>

#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

struct FiredAt {
  HSTREAM mixer = 0;
  std::vector<std::int64_t> frames;  // mixer output frame at which each run happened
  std::vector<int> order;
};

// Records the mixer's position (output frames produced so far) at the run.
void RecordFrame(HSYNC, DWORD, DWORD, void* user) {
  auto* f = static_cast<FiredAt*>(user);
  f->frames.push_back(std::int64_t(ae::ChannelGetPosition(f->mixer, BASS_POS_BYTE) / 8));
}

class SyncTest : public EngineTest {};

// A sync at source frame P runs before the first output frame consuming P:
// at output frame ceil(P x 44100 / rate) for every playback rate, and from
// that frame on whatever the callback changed (here: silence) applies.
TEST_F(SyncTest, RunsAtItsExactFrameForEveryRate) {
  std::string wav = Wav("dc.wav", Constant(44100, 0.5f, 0.5f));
  const std::int64_t P = 12345;
  for (DWORD rate : {35280u, 40000u, 42000u, 44100u, 48000u, 52000u, 55125u}) {
    SCOPED_TRACE(rate);
    HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT | BASS_MIXER_END);
    HSTREAM s = Open(wav, kDeckFlags);
    ASSERT_NE(s, 0u);
    ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
    ASSERT_TRUE(ae::ChannelSetAttribute(s, BASS_ATTRIB_FREQ, float(rate)));
    FiredAt fired{mixer, {}, {}};
    static HSTREAM source;
    source = s;
    ASSERT_NE(ae::MixerChannelSetSync(s, BASS_SYNC_MIXTIME | BASS_SYNC_POS, QWORD(P) * 8,
                                      [](HSYNC h, DWORD c, DWORD d, void* u) {
                                        RecordFrame(h, c, d, u);
                                        ae::ChannelSetAttribute(source, BASS_ATTRIB_VOL, 0.0f);
                                      },
                                      &fired),
              0u);
    Frames out = PullFloat(mixer, 20000, 777);
    const std::int64_t expect = (P * 44100 + rate - 1) / rate;
    ASSERT_EQ(fired.frames.size(), 1u);
    EXPECT_EQ(fired.frames[0], expect);
    EXPECT_NE(out[2 * (expect - 1)], 0.0f);
    EXPECT_EQ(out[2 * expect], 0.0f);
    ae::StreamFree(mixer);
  }
}

// Two syncs at one frame run in the order they were set; syncs at lower
// frames run first; each runs again when a seek back crosses it anew.
TEST_F(SyncTest, RunsInSettingOrderAndOnEveryCrossing) {
  std::string wav = Wav("dc.wav", Constant(44100, 0.25f, 0.25f));
  HSTREAM s = Open(wav, kDeckFlags);
  static std::vector<int> log;
  static int loops;
  log.clear();
  loops = 0;
  auto mark = [](HSYNC, DWORD, DWORD, void* u) { log.push_back(int(reinterpret_cast<intptr_t>(u))); };
  ASSERT_NE(ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 8000 * 8, mark, reinterpret_cast<void*>(2)), 0u);
  ASSERT_NE(ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 8000 * 8, mark, reinterpret_cast<void*>(3)), 0u);
  ASSERT_NE(ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 4000 * 8, mark, reinterpret_cast<void*>(1)), 0u);
  // At 10000 jump back to 5000 twice: the syncs at 8000 run three times, the one at 4000 once.
  ASSERT_NE(ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 10000 * 8,
                               [](HSYNC, DWORD ch, DWORD, void*) {
                                 if (loops++ < 2) ae::ChannelSetPosition(ch, 5000 * 8, BASS_POS_BYTE);
                               },
                               nullptr),
            0u);
  Frames out = PullFloat(s, 100000);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 2, 3, 2, 3}));
  EXPECT_EQ(out.size() / 2, size_t(44100 + 2 * 5000));
}

// A removed sync never runs again; a sync removed by an earlier callback at
// the same frame does not run either.
TEST_F(SyncTest, RemovedSyncsDoNotRun) {
  std::string wav = Wav("dc.wav", Constant(20000, 0.25f, 0.25f));
  HSTREAM s = Open(wav, kDeckFlags);
  static std::atomic<int> runs;
  static HSYNC second;
  runs = 0;
  ASSERT_NE(ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 1000 * 8,
                               [](HSYNC, DWORD ch, DWORD, void*) {
                                 ++runs;
                                 ae::ChannelRemoveSync(ch, second);
                               },
                               nullptr),
            0u);
  second = ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 1000 * 8, [](HSYNC, DWORD, DWORD, void*) { runs += 100; },
                              nullptr);
  HSYNC third = ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 2000 * 8, [](HSYNC, DWORD, DWORD, void*) { runs += 1000; },
                                   nullptr);
  ASSERT_TRUE(ae::MixerChannelRemoveSync(s, third));
  EXPECT_FALSE(ae::ChannelRemoveSync(s, third));
  PullFloat(s, 20000);
  EXPECT_EQ(runs.load(), 1);
}

// A callback that seeks its stream onto its own frame runs once per output
// frame, so the mix moves on instead of hanging.
TEST_F(SyncTest, SeekOntoOwnFrameDoesNotHang) {
  std::string wav = Wav("dc.wav", Constant(10000, 0.25f, 0.25f));
  HSTREAM s = Open(wav, kDeckFlags);
  static int runs;
  runs = 0;
  ASSERT_NE(ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 3000 * 8,
                               [](HSYNC, DWORD ch, DWORD, void*) {
                                 ++runs;
                                 ae::ChannelSetPosition(ch, 3000 * 8, BASS_POS_BYTE);
                               },
                               nullptr),
            0u);
  Frames out = PullFloat(s, 10000, 100);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(out.size() / 2, 10000u);
}

// Syncs given as byte positions of a 16-bit stream count 4 bytes a frame.
TEST_F(SyncTest, SixteenBitStreamsCountFourBytesPerFrame) {
  std::string wav = Wav("dc.wav", Constant(10000, 0.25f, 0.25f));
  HSTREAM s = Open(wav, kViewFlags);
  static std::int64_t at;
  at = -1;
  ASSERT_NE(ae::ChannelSetSync(s, BASS_SYNC_MIXTIME, 2500 * 4,
                               [](HSYNC, DWORD ch, DWORD, void*) {
                                 at = std::int64_t(ae::ChannelGetPosition(ch, BASS_POS_BYTE));
                               },
                               nullptr),
            0u);
  Pull16(s, 10000, 333);
  EXPECT_EQ(at, 2500 * 4);
}

}  // namespace
}  // namespace audio_test
