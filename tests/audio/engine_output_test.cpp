// Playing on the device (the dummy driver plays at real-time pace): the
// buffer ahead of the device, flushing, states, and playing a stream directly.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio/decoder.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/output.h"
#include "platform/audio/output_slot.h"
#include "platform/audio/stream_creation.h"
#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

using namespace std::chrono_literals;

class OutputTest : public EngineTest {};

// How long a test waits for the engine's threads and the device: far more
// than they take on a loaded machine or under a sanitizer. A wait ends as
// soon as its condition holds; only a fault makes it last.
constexpr std::chrono::milliseconds kPatience = 60s;

// WaitFor: polls `done` every 10 ms for up to `limit`; true when it came true.
template <typename Pred>
bool WaitFor(Pred done, std::chrono::milliseconds limit = kPatience) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

std::int64_t Buffered(HSTREAM mixer) {
  ae::EngineLock lk(ae::EngineMutex());
  auto m = ae::FindMixer(mixer);
  return m ? ae::BufferedFrames(*m) : -1;
}

std::int64_t Taken(HSTREAM mixer) {
  ae::EngineLock lk(ae::EngineMutex());
  auto m = ae::FindMixer(mixer);
  return m ? ae::TakenFrames(*m) : -1;
}

// A callback that holds the mixing thread for 200 ms of output (a database
// query, opening a file) is covered by the buffer: what lay ahead of the
// device when it began is more than that, and the device goes on taking it
// while the callback runs. The callback's length is counted in frames the
// device took, not in wall time, so a loaded machine changes nothing; the
// underruns of real-time play with such callbacks are a figure of
// bench/audio's mixer_bench.
TEST_F(OutputTest, SlowCallbackIsCoveredByTheBuffer) {
  ASSERT_TRUE(ae::SetConfig(BASS_CONFIG_UPDATEPERIOD, 5));
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 3 * 44100, 0.3f));
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  HSTREAM s = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  constexpr std::int64_t kHeldFrames = 44100 / 5;
  struct Held {
    std::int64_t buffered = -1;  // ahead of the device when the callback began
    bool playedOn = false;       // the device took kHeldFrames meanwhile
  };
  static HSTREAM the_mixer;
  static Held held[2];
  static std::atomic<int> runs;
  the_mixer = mixer;
  held[0] = held[1] = Held{};
  runs = 0;
  for (double t : {0.9, 1.2}) {
    ASSERT_NE(ae::MixerChannelSetSync(s, BASS_SYNC_MIXTIME | BASS_SYNC_POS, ae::ChannelSeconds2Bytes(s, t),
                                      [](HSYNC, DWORD, DWORD, void*) {
                                        Held& h = held[runs.load()];
                                        h.buffered = Buffered(the_mixer);
                                        const std::int64_t from = Taken(the_mixer);
                                        h.playedOn = h.buffered >= kHeldFrames &&
                                                     WaitFor([&] { return Taken(the_mixer) >= from + kHeldFrames; });
                                        ++runs;
                                      },
                                      nullptr),
              0u);
  }
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  ASSERT_TRUE(WaitFor([&] { return runs.load() == 2; }, 3 * kPatience));
  for (const Held& h : held) {
    EXPECT_GE(h.buffered, kHeldFrames) << "less than the callback's length lay ahead of the device";
    EXPECT_TRUE(h.playedOn) << "the device stood still while the callback held the mixing thread";
  }
  EXPECT_EQ(ae::ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
}

// A seek from the GUI thread discards what was buffered, so it is heard at
// once; a position reset inside a mix-time callback keeps the buffer. The
// device is held (BASS_Pause) while the test reads the buffer, so only the
// engine's own doing changes it.
TEST_F(OutputTest, GuiSeeksFlushAndCallbackResetsDoNot) {
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 3 * 44100, 0.3f));
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  HSTREAM s = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  static HSTREAM the_mixer;
  static std::atomic<std::int64_t> before_reset, after_reset;
  the_mixer = mixer;
  before_reset = after_reset = -1;
  ASSERT_NE(ae::MixerChannelSetSync(s, BASS_SYNC_MIXTIME, ae::ChannelSeconds2Bytes(s, 1.5),
                                    [](HSYNC, DWORD, DWORD, void*) {
                                      before_reset = Buffered(the_mixer);
                                      ae::ChannelSetPosition(the_mixer, 0, BASS_POS_BYTE);
                                      after_reset = Buffered(the_mixer);
                                    },
                                    nullptr),
            0u);
  ASSERT_TRUE(ae::Pause());
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  ASSERT_TRUE(WaitFor([&] { return Buffered(mixer) >= 22050; }));
  // The heard position trails the decoded one by what is buffered.
  EXPECT_LT(ae::MixerChannelGetPosition(s, BASS_POS_BYTE), ae::ChannelSeconds2Bytes(s, 0.4));
  // Heard at once: without the flush the old buffer would still come first.
  ASSERT_TRUE(ae::MixerChannelSetPosition(s, ae::ChannelSeconds2Bytes(s, 1.0), BASS_POS_BYTE));
  EXPECT_GE(ae::MixerChannelGetPosition(s, BASS_POS_BYTE), ae::ChannelSeconds2Bytes(s, 1.0));
  // The refill after the flush reaches the callback at 1.5 s; a flush there
  // would have emptied the buffer, a kept one holds what was rendered.
  ASSERT_TRUE(WaitFor([&] { return after_reset.load() >= 0; }));
  EXPECT_GT(before_reset.load(), 11025);
  EXPECT_EQ(after_reset.load(), before_reset.load());
  ASSERT_TRUE(ae::Start());
}

// A decoder as slow as the test wants: each read waits at the gate until the
// test opens it, then gives a quiet square wave. A read that has waited
// twice the patience of any wait opens the gate for good, so a test that
// fails still ends.
struct DecoderGate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  int reading = 0;  // reads waiting at the gate now

  bool WaitUntilReading() {
    std::unique_lock<std::mutex> lock(m);
    return cv.wait_for(lock, kPatience, [this] { return reading > 0; });
  }
  bool Reading() {
    std::lock_guard<std::mutex> lock(m);
    return reading > 0;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m);
    open = true;
    cv.notify_all();
  }
};

class GatedDecoder final : public ae::Decoder {
 public:
  GatedDecoder(std::shared_ptr<DecoderGate> gate, std::int64_t frames) : gate_(std::move(gate)) {
    rate = 44100;
    file_channels = 2;
    length = frames;
  }
  std::int64_t Read(float* out, std::int64_t frames) override {
    {
      std::unique_lock<std::mutex> lock(gate_->m);
      ++gate_->reading;
      gate_->cv.notify_all();
      if (!gate_->cv.wait_for(lock, 2 * kPatience, [this] { return gate_->open; })) gate_->open = true;
      --gate_->reading;
    }
    const std::int64_t n = std::clamp<std::int64_t>(length - at_, 0, frames);
    for (std::int64_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = ((at_ + i) / 50) % 2 ? 0.1f : -0.1f;
    at_ += n;
    return n;
  }
  bool Seek(std::int64_t frame) override {
    at_ = frame;
    return true;
  }

 private:
  std::shared_ptr<DecoderGate> gate_;
  std::int64_t at_ = 0;
};

// Another thread pulling a stream whose decoding takes longer than the whole
// buffer ahead of the device (an editor loading a long waveform): the playing
// mixer goes on being filled meanwhile, so it plays on past what was buffered
// when the decoding began. (Whether the device ever waits in real-time play
// is a figure of bench/audio's mixer_bench, as it depends on the machine.)
TEST_F(OutputTest, DecodingOnAnotherThreadNeverStarvesThePlayingMixer) {
  ASSERT_TRUE(ae::SetConfig(BASS_CONFIG_UPDATEPERIOD, 5));
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 20 * 44100, 0.3f));
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, Open(f, kDeckFlags), BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  ASSERT_TRUE(WaitFor([&] { return Buffered(mixer) >= 22050; }));
  // The waveform's 16-bit pull, and a float pull through the stream's own mixer.
  for (const DWORD flags : {kViewFlags, kDeckFlags}) {
    SCOPED_TRACE(flags == kViewFlags ? "16-bit" : "float");
    auto gate = std::make_shared<DecoderGate>();
    HSTREAM slow = ae::StreamCreateDecoder(std::make_unique<GatedDecoder>(gate, 10 * 44100), flags);
    ASSERT_NE(slow, 0u);
    std::thread pull([slow] {
      std::vector<float> buf(2 * 4096);
      EXPECT_NE(ae::ChannelGetData(slow, buf.data(), DWORD(4096 * 4)), DWORD(-1));
    });
    ASSERT_TRUE(gate->WaitUntilReading());
    const QWORD from = ae::ChannelGetPosition(mixer, BASS_POS_BYTE);
    // A second of playing, twice the buffer, while the decoder still reads.
    const bool played = WaitFor([&] { return ae::ChannelGetPosition(mixer, BASS_POS_BYTE) >= from + 44100 * 8; });
    const bool stillReading = gate->Reading();
    gate->Open();
    pull.join();
    EXPECT_TRUE(played);
    EXPECT_TRUE(stillReading) << "the mixer played only once the decoding had finished";
    EXPECT_EQ(ae::ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
    EXPECT_TRUE(ae::StreamFree(slow));
  }
}

// A call that holds the engine lock for long (the GUI thread inside the
// engine while the mixing thread would top up): the device goes on taking
// what lies in the buffer meanwhile; it waits for no engine call.
TEST_F(OutputTest, DeviceTakesTheBufferWhileTheEngineLockIsHeld) {
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 5 * 44100, 0.3f));
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, Open(f, kDeckFlags), BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  ASSERT_TRUE(WaitFor([&] { return Buffered(mixer) >= 22050; }));
  std::shared_ptr<ae::Mixer> m;
  {
    ae::EngineLock lk(ae::EngineMutex());
    m = ae::FindMixer(mixer);
  }
  ASSERT_TRUE(m);
  bool took = false;
  {
    ae::EngineLock lk(ae::EngineMutex());
    const std::int64_t from = ae::TakenFrames(*m);
    // A quarter of a second: half of what the buffer holds at least.
    took = WaitFor([&] { return ae::TakenFrames(*m) >= from + 11025; });
  }
  EXPECT_TRUE(took) << "the device stood still while the engine lock was held";
  EXPECT_EQ(ae::ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
}

// The mixing thread decoding a slow file: calls from other threads (the
// status tick's positions, the volume, opening the next song) do not wait
// for it.
TEST_F(OutputTest, CallsDoNotWaitForTheMixingThreadsDecoding) {
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 44100, 0.3f));
  auto gate = std::make_shared<DecoderGate>();
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  HSTREAM slow = ae::StreamCreateDecoder(std::make_unique<GatedDecoder>(gate, 10 * 44100), kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, slow, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  ASSERT_TRUE(gate->WaitUntilReading());
  EXPECT_NE(ae::ChannelGetPosition(mixer, BASS_POS_BYTE), QWORD(-1));
  EXPECT_NE(ae::MixerChannelGetPosition(slow, BASS_POS_BYTE), QWORD(-1));
  EXPECT_TRUE(ae::ChannelSetAttribute(mixer, BASS_ATTRIB_VOL, 0.5f));
  EXPECT_EQ(ae::ChannelIsActive(slow), BASS_ACTIVE_PLAYING);
  HSTREAM next = Open(f, kDeckFlags);
  EXPECT_NE(next, 0u);
  EXPECT_TRUE(ae::MixerChannelSetPosition(slow, 0, BASS_POS_BYTE));
  EXPECT_TRUE(gate->Reading()) << "the calls waited for the decoding";
  gate->Open();
  EXPECT_TRUE(WaitFor([&] { return ae::ChannelGetPosition(mixer, BASS_POS_BYTE) > 0; }));
  EXPECT_TRUE(ae::StreamFree(next));
}

// A stream played directly and freed while the mixing thread decodes it (the
// collection editor closing a preview of a slow file): the mixing thread
// comes back to a freed stream and goes on with the other channels.
TEST_F(OutputTest, StreamFreedWhileTheMixingThreadDecodesIt) {
  auto gate = std::make_shared<DecoderGate>();
  HSTREAM slow = ae::StreamCreateDecoder(std::make_unique<GatedDecoder>(gate, 10 * 44100), BASS_SAMPLE_FLOAT);
  ASSERT_NE(slow, 0u);
  ASSERT_TRUE(ae::ChannelPlay(slow, FALSE));
  ASSERT_TRUE(gate->WaitUntilReading());
  EXPECT_TRUE(ae::StreamFree(slow));
  gate->Open();
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 44100, 0.3f));
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, Open(f, kDeckFlags), BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  EXPECT_TRUE(WaitFor([&] { return Buffered(mixer) >= 22050; }));
  EXPECT_EQ(ae::ChannelIsActive(slow), BASS_ACTIVE_STOPPED);
}

TEST_F(OutputTest, PlayPauseStopAndIsActive) {
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 44100 / 2, 0.3f));
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  HSTREAM s = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  EXPECT_EQ(ae::ChannelIsActive(mixer), BASS_ACTIVE_STOPPED);
  EXPECT_FALSE(ae::ChannelPause(mixer));
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  EXPECT_EQ(ae::ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
  ASSERT_TRUE(ae::ChannelPause(mixer));
  EXPECT_EQ(ae::ChannelIsActive(mixer), BASS_ACTIVE_PAUSED);
  QWORD paused_at = ae::ChannelGetPosition(mixer, BASS_POS_BYTE);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ae::ChannelGetPosition(mixer, BASS_POS_BYTE), paused_at);
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  // Half a second of audio: the mixer ends with its source and stops once heard.
  EXPECT_TRUE(WaitFor([&] { return ae::ChannelIsActive(mixer) == BASS_ACTIVE_STOPPED; }));
  EXPECT_EQ(ae::ChannelIsActive(s), BASS_ACTIVE_STOPPED);
  // Decoding channels cannot be played.
  HSTREAM d = Open(f, kDeckFlags);
  EXPECT_FALSE(ae::ChannelPlay(d, FALSE));
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_DECODE);
}

// The editors' preview: a stream played directly, with a mix-time sync that
// jumps over a range, stopped by the GUI and played again.
TEST_F(OutputTest, PreviewStreamSkipsWithAMixTimeSync) {
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 5 * 44100, 0.3f));
  HSTREAM play = Open(f, BASS_UNICODE | BASS_STREAM_PRESCAN);
  ASSERT_NE(play, 0u);
  QWORD skip_end = ae::ChannelSeconds2Bytes(play, 4.0);
  HSYNC sync = ae::ChannelSetSync(play, BASS_SYNC_MIXTIME | BASS_SYNC_POS, ae::ChannelSeconds2Bytes(play, 0.2),
                                  [](HSYNC, DWORD ch, DWORD, void* user) {
                                    ae::ChannelSetPosition(ch, QWORD(reinterpret_cast<uintptr_t>(user)),
                                                           BASS_POS_BYTE);
                                  },
                                  reinterpret_cast<void*>(uintptr_t(skip_end)));
  ASSERT_NE(sync, 0u);
  ASSERT_TRUE(ae::ChannelSetPosition(play, 0, BASS_POS_BYTE));
  ASSERT_TRUE(ae::ChannelPlay(play, FALSE));
  EXPECT_EQ(ae::ChannelIsActive(play), BASS_ACTIVE_PLAYING);
  EXPECT_TRUE(WaitFor([&] { return ae::ChannelGetPosition(play, BASS_POS_BYTE) >= skip_end; }));
  ASSERT_TRUE(ae::ChannelStop(play));
  EXPECT_TRUE(ae::ChannelRemoveSync(play, sync));
  EXPECT_EQ(ae::ChannelIsActive(play), BASS_ACTIVE_STOPPED);
  // Played again near its end, it plays out and stops.
  ASSERT_TRUE(ae::ChannelSetPosition(play, ae::ChannelSeconds2Bytes(play, 4.8), BASS_POS_BYTE));
  ASSERT_TRUE(ae::ChannelPlay(play, FALSE));
  EXPECT_TRUE(WaitFor([&] { return ae::ChannelIsActive(play) == BASS_ACTIVE_STOPPED; }));
  EXPECT_TRUE(ae::StreamFree(play));
}

// The position of a played stream is what is heard, also across a jump that a
// mix-time sync made in frames still waiting in the device buffer: it runs up
// to the skip begin, then on from the skip end; it never shows a time inside
// the skipped range nor goes back.
TEST_F(OutputTest, HeardPositionFollowsAMixTimeJumpThroughTheBuffer) {
  std::string f = Wav("tone.wav", Tone(440.0, 44100, 5 * 44100, 0.3f));
  HSTREAM play = Open(f, BASS_UNICODE | BASS_STREAM_PRESCAN);
  ASSERT_NE(play, 0u);
  const QWORD skipBegin = ae::ChannelSeconds2Bytes(play, 1.0), skipEnd = ae::ChannelSeconds2Bytes(play, 3.0);
  ASSERT_NE(ae::ChannelSetSync(play, BASS_SYNC_MIXTIME | BASS_SYNC_POS, skipBegin,
                               [](HSYNC, DWORD ch, DWORD, void* user) {
                                 ae::ChannelSetPosition(ch, QWORD(reinterpret_cast<uintptr_t>(user)), BASS_POS_BYTE);
                               },
                               reinterpret_cast<void*>(uintptr_t(skipEnd))),
            0u);
  // From 0.5 s the first fill of the buffer (600 ms) already decodes past the skip.
  ASSERT_TRUE(ae::ChannelSetPosition(play, ae::ChannelSeconds2Bytes(play, 0.5), BASS_POS_BYTE));
  ASSERT_TRUE(ae::ChannelPlay(play, FALSE));
  std::vector<QWORD> seen;
  EXPECT_TRUE(WaitFor(
      [&] {
        seen.push_back(ae::ChannelGetPosition(play, BASS_POS_BYTE));
        return seen.back() >= ae::ChannelSeconds2Bytes(play, 3.2);
      }));
  ASSERT_TRUE(ae::ChannelStop(play));
  bool before = false, after = false;
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(ae::ChannelBytes2Seconds(play, seen[i]));
    EXPECT_TRUE(seen[i] <= skipBegin || seen[i] >= skipEnd) << "a time inside the skipped range";
    if (i > 0) EXPECT_GE(seen[i], seen[i - 1]) << "the position went back";
    before = before || (seen[i] >= ae::ChannelSeconds2Bytes(play, 0.5) && seen[i] < skipBegin);
    after = after || seen[i] >= skipEnd;
  }
  EXPECT_TRUE(before) << "the time before the skip was shown";
  EXPECT_TRUE(after);
  EXPECT_TRUE(ae::StreamFree(play));
}

// A source that has been decoded to its end in a playing mixer stays active
// (and its handle valid) until its last frames have been heard; then it is
// freed as it was plugged with BASS_STREAM_AUTOFREE.
TEST_F(OutputTest, EndedSourceStaysActiveUntilHeard) {
  // Shorter than the buffer: the first fill decodes all of it.
  std::string f = Wav("short.wav", Tone(440.0, 44100, 44100 / 2, 0.3f));
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  HSTREAM s = Open(f, kDeckFlags);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, s, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  ASSERT_TRUE(WaitFor([&] { return Buffered(mixer) > 0; }));
  ASSERT_TRUE(ae::ChannelPause(mixer));  // what is buffered waits unheard
  EXPECT_EQ(ae::ChannelIsActive(s), BASS_ACTIVE_PLAYING);
  EXPECT_NE(ae::MixerChannelGetPosition(s, BASS_POS_BYTE), QWORD(-1));
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  EXPECT_TRUE(WaitFor([&] { return ae::ChannelIsActive(s) == BASS_ACTIVE_STOPPED; }));
  EXPECT_FALSE(ae::StreamFree(s));
  EXPECT_TRUE(WaitFor([&] { return ae::ChannelIsActive(mixer) == BASS_ACTIVE_STOPPED; }));
}

TEST_F(OutputTest, InitOnlyOnceAndOnlyTheDefaultDevice) {
  EXPECT_FALSE(ae::Init(-1, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_ALREADY);
  ASSERT_TRUE(ae::Free());
  EXPECT_FALSE(ae::Free());
  EXPECT_EQ(ae::StreamCreateFile(FALSE, Path("x.wav").c_str(), 0, 0, 0), 0u);
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_INIT);
  EXPECT_FALSE(ae::Init(7, 44100, 0, nullptr, nullptr));
  ASSERT_TRUE(ae::Init(-1, 44100, 0, nullptr, nullptr));
}

// An output that cannot be opened makes the initialisation fail (the
// programs then stop with their sound-system box); the engine stays usable
// for a later initialisation that works.
TEST_F(OutputTest, InitFailsWhenTheOutputCannotBeOpened) {
  ASSERT_TRUE(ae::Free());
  const char* was = ::getenv("SDL_AUDIODRIVER");
  const std::string previous = was ? was : "";
  ::setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
  const BOOL started = ae::Init(-1, 44100, 0, nullptr, nullptr);
  const int error = ae::ErrorGetCode();
  if (was) {
    ::setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
  } else {
    ::unsetenv("SDL_AUDIODRIVER");
  }
  EXPECT_FALSE(started);
  EXPECT_NE(error, BASS_OK);
  EXPECT_EQ(ae::StreamCreateFile(FALSE, Path("x.wav").c_str(), 0, 0, 0), 0u);
  ASSERT_TRUE(ae::Init(-1, 44100, 0, nullptr, nullptr));
}

}  // namespace
}  // namespace audio_test
