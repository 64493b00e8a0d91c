// Command-line encoders on channels, with a stand-in program in place of the
// MP3 encoder: what it receives, when it stops, and that a playing mixer
// never waits for it.
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/audio/encoder.h"
#include "platform/audio/output.h"
#include "platform/os/files.h"
#include "tests/audio/engine_fixture.h"
#include "tests/support/process_census.h"

namespace audio_test {
namespace {

using namespace std::chrono_literals;
using test_support::CountChildPrograms;

class EncoderTest : public EngineTest {
 public:
  // Command: the stand-in with its arguments, its path in double quotes.
  static std::string Command(const std::string& args) {
    return std::string("\"") + ORVELLO_ENCODER_STANDIN + "\" " + args;
  }
  std::string FileBytes(const std::string& path) { return os::ReadWholeFile(path).value_or("<missing>"); }
};

// How long a test waits for the engine's threads, the device and the
// stand-in program: far more than they take on a loaded machine or under a
// sanitizer. A wait ends as soon as its condition holds.
constexpr std::chrono::milliseconds kPatience = 60s;

template <typename Pred>
bool WaitFor(Pred done, std::chrono::milliseconds limit = kPatience) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

std::string AsBytes(const std::vector<std::int16_t>& samples) {
  std::string out(samples.size() * 2, '\0');
  for (size_t i = 0; i < samples.size(); ++i) {
    auto v = std::uint16_t(samples[i]);
    out[2 * i] = char(v & 0xFF);
    out[2 * i + 1] = char(v >> 8);
  }
  return out;
}

TEST(CommandLineWords, QuotesGroupBlanksSeparate) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"lame -r -s 44100 -V 0 -", {"lame", "-r", "-s", "44100", "-V", "0", "-"}},
      {"  lame\t -  ", {"lame", "-"}},
      {"lame -b 320 - \"C:\\My Mixes\\mix 1.mp3\"", {"lame", "-b", "320", "-", "C:\\My Mixes\\mix 1.mp3"}},
      {"\"\\home\\me\\my tools\\lame\" -r", {"\\home\\me\\my tools\\lame", "-r"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"x \"\" y", {"x", "", "y"}},
      {"\"unclosed quote", {"unclosed quote"}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ae::SplitCommandLine(c.line), c.words) << c.line;
}

// Everything a decoding mixer's puller takes reaches the program, byte for
// byte, and stopping returns only once the program has written it all; the
// WAVE header comes first unless it is turned off.
TEST_F(EncoderTest, DecodingMixerFeedsEveryByteAndStopWaitsForTheProgram) {
  const Frames noise = Noise(3 * 44100 + 123, 0.8f, 7);
  const std::string song = Wav("noise.wav", noise);
  for (DWORD flags : {DWORD(BASS_ENCODE_NOHEAD | BASS_ENCODE_AUTOFREE), DWORD(BASS_UNICODE)}) {
    SCOPED_TRACE(flags);
    HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_STREAM_DECODE | BASS_MIXER_END);
    ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, Open(song, kViewFlags), BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
    std::filesystem::create_directories(Path("out folder"));
    const std::string out = Path("out folder/mix " + std::to_string(flags) + ".raw");
    HENCODE enc = ae::EncodeStart(mixer, Command("copy \"" + out + "\"").c_str(), flags, nullptr, nullptr);
    ASSERT_NE(enc, 0u) << ae::ErrorGetCode();
    EXPECT_EQ(ae::EncodeIsActive(enc), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(ae::EncodeIsActive(mixer), BASS_ACTIVE_PLAYING);
    const std::vector<std::int16_t> pulled = Pull16(mixer, 10 * 44100, 1000);
    ASSERT_EQ(pulled.size(), noise.size());
    ASSERT_TRUE(ae::EncodeStop(enc));
    const std::string got = FileBytes(out);
    const size_t header = (flags & BASS_ENCODE_NOHEAD) ? 0 : 44;
    ASSERT_EQ(got.size(), header + pulled.size() * 2);
    if (header) {
      EXPECT_EQ(got.substr(0, 4), "RIFF");
      EXPECT_EQ(got.substr(8, 8), "WAVEfmt ");
      EXPECT_EQ(got.substr(36, 4), "data");
    }
    EXPECT_TRUE(got.substr(header) == AsBytes(pulled)) << "the program got other bytes than the puller";
    EXPECT_EQ(ae::EncodeDroppedBytes(enc), 0u);
    EXPECT_EQ(ae::EncodeIsActive(enc), BASS_ACTIVE_STOPPED);
    EXPECT_FALSE(ae::EncodeStop(enc));
    EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_HANDLE);
    ae::StreamFree(mixer);
  }
}

// A playing mixer feeds its encoder what the device plays.
TEST_F(EncoderTest, PlayingMixerFeedsWhatItPlays) {
  const Frames tone = Tone(440.0, 44100, 44100 / 2, 0.5f);
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, Open(Wav("tone.wav", tone), kDeckFlags),
                                        BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  const std::string out = Path("played.raw");
  HENCODE enc = ae::EncodeStart(mixer, Command("copy " + out).c_str(),
                                BASS_UNICODE | BASS_ENCODE_AUTOFREE | BASS_ENCODE_FP_8BIT | BASS_ENCODE_NOHEAD,
                                nullptr, nullptr);
  ASSERT_NE(enc, 0u);
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  ASSERT_TRUE(WaitFor([&] { return ae::ChannelIsActive(mixer) == BASS_ACTIVE_STOPPED; }));
  ASSERT_TRUE(ae::EncodeStop(enc));
  EXPECT_TRUE(FileBytes(out) == AsBytes(ToInt16(tone)));
}

// Freeing the channel stops and frees an encoder started with AUTOFREE (the
// program gets the end of its input and has ended when the free returns;
// the handle is gone); another one stays until it is stopped.
TEST_F(EncoderTest, AutofreeStopsWithTheChannel) {
  const std::string song = Wav("tone.wav", Tone(220.0, 44100, 44100, 0.5f));
  for (bool autofree : {true, false}) {
    SCOPED_TRACE(autofree);
    HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_STREAM_DECODE | BASS_MIXER_END);
    ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, Open(song, kViewFlags), BASS_STREAM_AUTOFREE));
    const DWORD flags = BASS_ENCODE_NOHEAD | (autofree ? BASS_ENCODE_AUTOFREE : 0);
    HENCODE enc = ae::EncodeStart(mixer, Command("stall").c_str(), flags, nullptr, nullptr);
    ASSERT_NE(enc, 0u);
    Pull16(mixer, 4410);
    const int children = CountChildPrograms("encoder_standin");
    EXPECT_EQ(children, 1);
    ASSERT_TRUE(ae::StreamFree(mixer));
    if (autofree) {
      EXPECT_EQ(ae::EncodeIsActive(enc), BASS_ACTIVE_STOPPED);
      EXPECT_EQ(CountChildPrograms("encoder_standin"), 0);
      EXPECT_FALSE(ae::EncodeStop(enc));
      EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_HANDLE);
    } else {
      std::this_thread::sleep_for(100ms);
      EXPECT_EQ(ae::EncodeIsActive(enc), BASS_ACTIVE_PLAYING);
      EXPECT_EQ(CountChildPrograms("encoder_standin"), 1);
      EXPECT_TRUE(ae::EncodeStop(enc));
    }
    EXPECT_EQ(ae::EncodeIsActive(enc), BASS_ACTIVE_STOPPED);
  }
}

// A program that ends by itself makes the encoder inactive; programs that
// cannot start and unusable arguments give no encoder.
TEST_F(EncoderTest, EndedOrMissingProgram) {
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  HENCODE enc = ae::EncodeStart(mixer, Command("quit").c_str(), BASS_ENCODE_NOHEAD, nullptr, nullptr);
  ASSERT_NE(enc, 0u);
  EXPECT_TRUE(WaitFor([&] { return ae::EncodeIsActive(enc) == BASS_ACTIVE_STOPPED; }));
  // It failed (exit code 3): stopping says what it wrote is incomplete.
  EXPECT_FALSE(ae::EncodeStop(enc));
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_ENDED);

  struct Case {
    DWORD channel;
    std::string command;
    int error;
  } cases[] = {
      {mixer, "no-such-encoder-program -r -", BASS_ERROR_FILEOPEN},
      {mixer, Path("no such folder") + "/lame -", BASS_ERROR_FILEOPEN},
      {mixer, "   ", BASS_ERROR_ILLPARAM},
      {mixer + 1000, Command("quit"), BASS_ERROR_HANDLE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ae::EncodeStart(c.channel, c.command.c_str(), 0, nullptr, nullptr), 0u) << c.command;
    EXPECT_EQ(ae::ErrorGetCode(), c.error) << c.command;
  }
  EXPECT_EQ(ae::EncodeIsActive(12345678), BASS_ACTIVE_STOPPED);
  EXPECT_FALSE(ae::EncodeStop(12345678));
}

// A program that stops reading never holds up the playing mixer: its queue
// drops the oldest audio, the mixer plays on past what it had buffered, and
// stopping still ends.
TEST_F(EncoderTest, StalledProgramNeverHoldsUpPlayback) {
  HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_MIXER_END);
  ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, Open(Wav("long.wav", Tone(330.0, 44100, 20 * 44100, 0.3f)), kDeckFlags),
                                        BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  HENCODE enc = ae::EncodeStart(mixer, Command("stall").c_str(), BASS_ENCODE_NOHEAD | BASS_ENCODE_AUTOFREE, nullptr,
                                nullptr);
  ASSERT_NE(enc, 0u);
  ASSERT_TRUE(ae::ChannelPlay(mixer, FALSE));
  ASSERT_TRUE(WaitFor([&] { return ae::ChannelGetPosition(mixer, BASS_POS_BYTE) > 0; }));
  ASSERT_TRUE(WaitFor([&] { return ae::EncodeDroppedBytes(enc) > 0; }));
  // A second more, longer than the buffer: a mixer waiting for the program
  // would stand still once the device had taken what was buffered.
  const QWORD until = ae::ChannelGetPosition(mixer, BASS_POS_BYTE) + ae::ChannelSeconds2Bytes(mixer, 1.0);
  EXPECT_TRUE(WaitFor([&] { return ae::ChannelGetPosition(mixer, BASS_POS_BYTE) >= until; }));
  EXPECT_EQ(ae::ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
  EXPECT_EQ(ae::EncodeIsActive(enc), BASS_ACTIVE_PLAYING);
  // It ends (terminated, since it never read its input to the end, so what
  // it wrote is incomplete) and the mixer plays on.
  EXPECT_FALSE(ae::EncodeStop(enc));
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_ENDED);
  EXPECT_EQ(ae::ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
}

}  // namespace
}  // namespace audio_test
