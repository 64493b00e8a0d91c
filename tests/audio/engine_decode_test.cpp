// File streams: formats, exact lengths, byte and second conversions, and
// sample-exact seeking that agrees between WAV and MP3 and between the
// editors' 16-bit decoding and the player's mixer.
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "tests/audio/engine_fixture.h"

namespace audio_test {
namespace {

class DecodeTest : public EngineTest {};

struct FormatCase {
  const char* name;
  int format;
  bool lossless;
};

TEST_F(DecodeTest, EveryFormatOpensWithItsExactLength) {
  const FormatCase cases[] = {
      {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
      {"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
      {"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
      {"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
  };
  Frames tone = Tone(440.0, 44100, 30000, 0.5f);
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteAudio(Path(c.name), tone, 44100, c.format));
    HSTREAM s = Open(Path(c.name), kViewFlags);
    ASSERT_NE(s, 0u) << ae::ErrorGetCode();
    EXPECT_EQ(ae::ChannelGetLength(s, BASS_POS_BYTE), 30000u * 4);
    std::vector<std::int16_t> pcm = Pull16(s, 40000);
    ASSERT_EQ(pcm.size(), 2u * 30000);
    if (c.lossless) {
      EXPECT_TRUE(pcm == ToInt16(tone));
    }
    ae::StreamFree(s);
  }
}

// A seek lands on the sample that decoding from the start reaches there, in
// every format (a lossy file compared with its own sequential decoding).
TEST_F(DecodeTest, SeeksAreSampleExactInEveryFormat) {
  const FormatCase cases[] = {
      {"s.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
      {"s.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, true},
      {"s.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
      {"s.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
  };
  Frames noise = Noise(120000, 0.5f, 5);
  std::vector<std::string> files;
  for (const FormatCase& c : cases) {
    ASSERT_TRUE(WriteAudio(Path(c.name), noise, 44100, c.format));
    files.push_back(Path(c.name));
  }
  ASSERT_TRUE(MakeMp3(Path("s.wav"), Path("s.mp3")));
  files.push_back(Path("s.mp3"));
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    HSTREAM s = Open(file, kDeckFlags);
    ASSERT_NE(s, 0u);
    const Frames whole = PullFloat(s, 120000);
    ASSERT_EQ(whole.size(), noise.size());
    // Backwards and forwards (short and long jumps from where the last read
    // stopped), near block and page boundaries and not.
    for (std::int64_t frame : {100000, 21609, 4095, 4096, 65537, 1, 0, 5000, 20000, 50000, 100000, 119499}) {
      SCOPED_TRACE(frame);
      ASSERT_TRUE(ae::ChannelSetPosition(s, QWORD(frame) * 8, BASS_POS_BYTE));
      const Frames part = PullFloat(s, 500);
      ASSERT_EQ(part.size(), 1000u);
      EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + 2 * frame));
    }
    ae::StreamFree(s);
  }
}

TEST_F(DecodeTest, InfoReportsTheFilesRateAndChannelsWhileDataIsStereo) {
  ASSERT_TRUE(WriteAudio(Path("mono.wav"), Constant(1000, 0.25f, 0.0f), 22050, 0, 1));
  HSTREAM s = Open(Path("mono.wav"), BASS_UNICODE);
  ASSERT_NE(s, 0u);
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(ae::ChannelGetInfo(s, &info));
  EXPECT_EQ(info.freq, 22050u);
  EXPECT_EQ(info.chans, 1u);
  HSTREAM d = Open(Path("mono.wav"), kDeckFlags);
  Frames f = PullFloat(d, 1000);
  ASSERT_EQ(f.size(), 2000u);
  EXPECT_EQ(f[0], 0.25f);
  EXPECT_EQ(f[1], 0.25f);
}

TEST_F(DecodeTest, FilesThatAreNotAudioFail) {
  EXPECT_EQ(Open(Path("missing.wav"), kDeckFlags), 0u);
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_FILEFORM);
  EXPECT_EQ(ae::ChannelGetLength(0, BASS_POS_BYTE), QWORD(-1));
  EXPECT_EQ(ae::ChannelBytes2Seconds(0, ae::ChannelGetLength(0, BASS_POS_BYTE)), -1.0);
}

// Seconds to bytes: whole frames, truncated, at the stream's own rate (not its
// playback rate), times the frame size; bytes to seconds is its inverse.
TEST_F(DecodeTest, SecondsAndBytesConvertAtTheStreamsOwnRate) {
  std::string f = Wav("r.wav", Constant(48000, 0.1f, 0.1f), 48000);
  HSTREAM fl = Open(f, kDeckFlags), s16 = Open(f, kViewFlags);
  ae::ChannelSetAttribute(fl, BASS_ATTRIB_FREQ, 44100.0f);
  EXPECT_EQ(ae::ChannelSeconds2Bytes(fl, 1.0), 48000u * 8);
  EXPECT_EQ(ae::ChannelSeconds2Bytes(s16, 1.0), 48000u * 4);
  EXPECT_EQ(ae::ChannelSeconds2Bytes(s16, 0.00003), 4u);   // 1.44 frames
  EXPECT_EQ(ae::ChannelSeconds2Bytes(s16, 0.29), 13920u * 4);
  EXPECT_EQ(ae::ChannelSeconds2Bytes(s16, 12.3456), 592588u * 4);
  EXPECT_DOUBLE_EQ(ae::ChannelBytes2Seconds(s16, 48000 * 4), 1.0);
  EXPECT_DOUBLE_EQ(ae::ChannelBytes2Seconds(fl, 12000 * 8), 0.25);
  for (double t : {0.0, 0.1234, 0.5, 0.75}) {
    SCOPED_TRACE(t);
    QWORD b = ae::ChannelSeconds2Bytes(fl, t);
    EXPECT_EQ(ae::ChannelSeconds2Bytes(fl, ae::ChannelBytes2Seconds(fl, b)), b);
  }
}

// FindBurst: the frame at which the 2 kHz burst of a click track best matches
// in `f` (stereo float), by correlation with the template.
std::int64_t FindBurst(const Frames& f) {
  Frames click = ClickTrack(64, 44100, {0});
  std::int64_t best = -1;
  double best_score = -1;
  for (std::int64_t i = 0; i + 64 <= std::int64_t(f.size() / 2); ++i) {
    double score = 0;
    for (int k = 0; k < 64; ++k) score += double(f[2 * (i + k)]) * click[2 * k];
    if (score > best_score) {
      best_score = score;
      best = i;
    }
  }
  return best;
}

// The MP3 made from a WAV has the WAV's exact length (gapless), and a seek to
// a time lands on the same sample in both.
TEST_F(DecodeTest, Mp3IsGaplessAndSeeksToTheSameSampleAsItsWav) {
  const std::int64_t frames = 3 * 44100 + 123;
  std::string wav = Wav("clicks.wav", ClickTrack(frames, 44100, {22050, 66150, 110250}));
  std::string mp3 = Path("clicks.mp3");
  ASSERT_TRUE(MakeMp3(wav, mp3));
  HSTREAM w = Open(wav, kDeckFlags), m = Open(mp3, kDeckFlags);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(ae::ChannelGetLength(m, BASS_POS_BYTE), ae::ChannelGetLength(w, BASS_POS_BYTE));
  for (double t : {0.49, 1.49, 2.49}) {
    SCOPED_TRACE(t);
    for (HSTREAM s : {w, m}) {
      ASSERT_TRUE(ae::ChannelSetPosition(s, ae::ChannelSeconds2Bytes(s, t), BASS_POS_BYTE));
      Frames f = PullFloat(s, 1000);
      // 0.49 s is frame 21609; the burst starts at 22050.
      EXPECT_EQ(FindBurst(f), 22050 - std::int64_t(0.49 * 44100 + 1e-7)) << (s == w ? "wav" : "mp3");
    }
  }
}

// The editors decode 16-bit data from a decoding stream; the player mixes the
// float stream at 44100 Hz into a 16-bit mixer: the same samples after a seek.
TEST_F(DecodeTest, EditorsDecodingAndPlayersMixerAgree) {
  std::string wav = Wav("noise.wav", Noise(44100, 0.5f, 3));
  std::string mp3 = Path("noise.mp3");
  ASSERT_TRUE(MakeMp3(wav, mp3));
  for (const std::string& file : {wav, mp3}) {
    SCOPED_TRACE(file);
    HSTREAM view = Open(file, kViewFlags);
    ASSERT_TRUE(ae::ChannelSetPosition(view, ae::ChannelSeconds2Bytes(view, 0.3), BASS_POS_BYTE));
    std::vector<std::int16_t> editor = Pull16(view, 5000);

    HSTREAM mixer = ae::MixerStreamCreate(44100, 2, BASS_UNICODE | BASS_STREAM_DECODE | BASS_MIXER_END);
    HSTREAM deck = Open(file, kDeckFlags);
    ASSERT_TRUE(ae::MixerStreamAddChannel(mixer, deck, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
    ASSERT_TRUE(ae::MixerChannelSetPosition(deck, ae::ChannelSeconds2Bytes(deck, 0.3), BASS_POS_BYTE));
    std::vector<std::int16_t> player = Pull16(mixer, 5000);
    EXPECT_TRUE(editor == player);
    ae::StreamFree(mixer);
    ae::StreamFree(view);
  }
}

// The waveform view decodes a whole file in one call, then views of it after seeks.
TEST_F(DecodeTest, WholeFileInOneCallThenViewsAfterSeeks) {
  Frames noise = Noise(100000, 0.5f, 9);
  std::string f = Wav("n.wav", noise);
  HSTREAM view = Open(f, kViewFlags);
  const QWORD bytes = ae::ChannelGetLength(view, BASS_POS_BYTE);
  ASSERT_EQ(bytes, 100000u * 4);
  std::vector<std::int16_t> pcm(100000 * 2, 0);
  EXPECT_EQ(ae::ChannelGetData(view, pcm.data(), DWORD(bytes)), DWORD(bytes));
  EXPECT_TRUE(pcm == ToInt16(noise));
  EXPECT_EQ(ae::ChannelGetData(view, pcm.data(), 400), DWORD(-1));  // at its end
  // A view running past the end gets what there is; the rest of its buffer stays as it was.
  std::vector<std::int16_t> part(2 * 2000, 7);
  ASSERT_TRUE(ae::ChannelSetPosition(view, 99000 * 4, BASS_POS_BYTE));
  EXPECT_EQ(ae::ChannelGetData(view, part.data(), 2000 * 4), 1000u * 4);
  EXPECT_TRUE(std::equal(part.begin(), part.begin() + 2000, pcm.begin() + 2 * 99000));
  EXPECT_EQ(part[2000], 7);
  EXPECT_FALSE(ae::ChannelSetPosition(view, 100001 * 4, BASS_POS_BYTE));
}

}  // namespace
}  // namespace audio_test
