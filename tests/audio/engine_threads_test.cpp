// Calls from several threads at once: the GUI thread changing a playing mix
// while its callbacks run on the mixing thread, and a decoding mixer freed
// while another thread pulls it. Run under ThreadSanitizer these show races.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

using namespace std::chrono_literals;

class ThreadsTest : public EngineTest {};

std::atomic<int> g_runs{0};
HSTREAM g_other = 0;

// Loops its own stream and changes the other deck, as the transition engine does.
void LoopAndRetune(HSYNC, DWORD ch, DWORD, void*) {
  ++g_runs;
  ae::ChannelSetPosition(ch, 0, BASS_POS_BYTE);
  ae::ChannelSetAttribute(g_other, BASS_ATTRIB_FREQ, float(44100 + (g_runs % 7) * 100));
  ae::ChannelSlideAttribute(g_other, BASS_ATTRIB_VOL, (g_runs % 2) ? 0.3f : 0.9f, 20);
}

TEST_F(ThreadsTest, GuiCallsWhileCallbacksRun) {
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 44100, 0.3f));
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  HSTREAM a = Open(f, kDeckFlags), b = Open(f, kDeckFlags);
  g_other = b;
  g_runs = 0;
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, a, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, b, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  ASSERT_NE(ae::MixerChannelSetSync(a, BASS_SYNC_MIXTIME, 2000 * 8, LoopAndRetune, nullptr), 0u);
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  HFX fx = 0;
  // Twenty loops are about a second of output; a minute is only the bound
  // that keeps a broken engine from hanging the suite.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int i = 0; g_runs.load() < 20 && std::chrono::steady_clock::now() < until; ++i) {
    ae::MixerChannelGetPosition(a, BASS_POS_BYTE);
    ae::ChannelIsActive(b);
    ae::ChannelSetAttribute(mixer, BASS_ATTRIB_VOL, (i % 10) / 10.0f);
    if (i % 25 == 0) ae::MixerChannelSetPosition(b, 0, BASS_POS_BYTE);
    if (i % 30 == 0) {
      if (fx) ae::ChannelRemoveFX(b, fx);
      fx = ae::ChannelSetFX(b, BASS_FX_BFX_BQF, 0);
    }
    std::this_thread::sleep_for(2ms);
  }
  EXPECT_GE(g_runs.load(), 20);
  EXPECT_TRUE(ae::StreamFree(mixer));
  EXPECT_EQ(ae::ChannelIsActive(a), BASS_ACTIVE_STOPPED);  // went with the mixer
}

// A decoding mixer freed by another thread while a worker pulls it (also from
// inside one of its callbacks): the worker's next pull fails, nothing breaks.
TEST_F(ThreadsTest, FreeWhilePulled) {
  std::string f = Wav("noise.wav", Noise(44100, 0.3f, 5));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_STREAM_DECODE);
    HSTREAM s = Open(f, kDeckFlags);
    ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
    static std::atomic<bool> in_callback;
    in_callback = false;
    ASSERT_NE(ae::MixerChannelSetSync(s, BASS_SYNC_MIXTIME, 30000 * 8,
                                      [](HSYNC, DWORD, DWORD, void*) {
                                        in_callback = true;
                                        std::this_thread::sleep_for(20ms);
                                      },
                                      nullptr),
              0u);
    std::atomic<int> pulls{0};
    std::thread worker([&] {
      std::vector<std::int16_t> buf(512);
      while (ae::ChannelGetData(mixer, buf.data(), 1024) != DWORD(-1)) ++pulls;
    });
    if (round == 0) {
      while (!in_callback) std::this_thread::yield();
    } else {
      while (pulls.load() < round * 5) std::this_thread::yield();
    }
    EXPECT_TRUE(ae::StreamFree(mixer));
    worker.join();
    EXPECT_EQ(ae::ChannelGetData(mixer, nullptr, 0), DWORD(-1));
    EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_HANDLE);
  }
}

}  // namespace
}  // namespace audio_test
