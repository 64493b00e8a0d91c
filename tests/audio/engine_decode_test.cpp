// File streams: formats, exact lengths, byte and second conversions, and
// sample-exact seeking that agrees between WAV and MP3 and between the
// editors' 16-bit decoding and the player's mixer.
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/sample_convert.h"
#include "tests/audio/engine_fixture.h"
#include "tests/support/pipe_watch.h"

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

// A named pipe given as a song, a jingle or an editor's file fails as a file
// that is no audio, at once: whatever its name, no decoder waits for a
// program to write into it. A stream whose file has been replaced by a pipe
// since it opened reads no tags and detects no tempo, without waiting either.
TEST_F(DecodeTest, ANamedPipeIsNoAudioAndIsNeverWaitedFor) {
  for (const char* name : {"pipe.wav", "pipe.mp3", "pipe.ogg", "pipe.flac", "pipe"}) {
    for (DWORD flags : {kDeckFlags, kViewFlags, DWORD(BASS_UNICODE | BASS_STREAM_DECODE)}) {
      SCOPED_TRACE(std::string(name) + " with flags " + std::to_string(flags));
      ASSERT_TRUE(test_support::MakePipe(Path(name)));
      HSTREAM s = 1;
      EXPECT_TRUE(test_support::EndsWithoutThePipe(Path(name), [&] { s = Open(Path(name), flags); }))
          << "waited on the pipe";
      EXPECT_EQ(s, 0u);
      EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_FILEFORM);
    }
  }

  const std::string song = Wav("song.wav", Tone(440.0, 44100, 44100 * 4, 0.3f));
  const HSTREAM s = Open(song, kDeckFlags);
  ASSERT_NE(s, 0u);
  ASSERT_TRUE(test_support::MakePipe(song));
  std::string tags = "?";
  float bpm = 0;
  EXPECT_TRUE(test_support::EndsWithoutThePipe(song, [&] {
    tags = ae::TagsRead(s, "%ARTI");
    bpm = ae::FxBpmDecodeGet(s, 0, 4, 0, 0, nullptr, nullptr);
  })) << "waited on the pipe";
  EXPECT_EQ(tags, "");
  EXPECT_EQ(bpm, -1.0f);
  ae::StreamFree(s);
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

// The one rounding of float data to 16 bits: to the nearest, a half to the even
// neighbour, clamped (a NaN to the lowest value), the same in the vector loop
// and in the tail after it.
TEST(SampleConvert, RoundsHalvesToEvenAndClamps) {
  const float lsb = 1.0f / 32768;
  const std::pair<float, std::int16_t> cases[] = {
      {0.0f, 0},          {0.5f * lsb, 0},       {1.5f * lsb, 2},      {2.5f * lsb, 2},
      {-0.5f * lsb, 0},   {-1.5f * lsb, -2},     {0.49f * lsb, 0},     {0.51f * lsb, 1},
      {1.0f, 32767},      {32766.5f * lsb, 32766}, {-1.0f, -32768},    {-1.00001f, -32768},
      {1.5f, 32767},      {1e10f, 32767},        {-1e10f, -32768},     {INFINITY, 32767},
      {-INFINITY, -32768}, {NAN, -32768},        {0.25f, 8192},
  };
  std::vector<float> in;
  std::vector<std::int16_t> want;
  for (const auto& [x, v] : cases) in.push_back(x), want.push_back(v);
  // From every start, so that each value goes through both the vector loop and the tail.
  for (std::size_t start = 0; start < in.size(); ++start) {
    SCOPED_TRACE(start);
    std::vector<std::int16_t> out(in.size() - start, 99);
    ae::FloatToInt16(in.data() + start, out.data(), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), want.begin() + std::ptrdiff_t(start)));
  }
}

// A 16-bit decoding stream gives its float data rounded, bit for bit, however
// it is read: the whole file at once, in pieces, after seeks, and with a sync
// set (which renders it the long way); also an MP3 whose decoding goes past
// full scale.
TEST_F(DecodeTest, SixteenBitDataIsTheFloatDataRoundedHoweverItIsRead) {
  const std::int64_t frames = 3 * 44100 + 77;
  Frames square(2 * std::size_t(frames));
  for (std::int64_t i = 0; i < frames; ++i)
    square[2 * std::size_t(i)] = square[2 * std::size_t(i) + 1] = (i / 50) % 2 ? 0.99f : -0.99f;
  const std::string wav = Wav("loud.wav", square);
  ASSERT_TRUE(WriteAudio(Path("loud24.wav"), Noise(frames, 0.7f, 4), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_24));
  ASSERT_TRUE(MakeMp3(wav, Path("loud.mp3")));
  for (const std::string& file : {Path("loud.mp3"), Path("loud24.wav")}) {
    SCOPED_TRACE(file);
    const HSTREAM deck = Open(file, kDeckFlags);
    const Frames f = PullFloat(deck, frames + 10);
    ASSERT_EQ(f.size(), 2 * std::size_t(frames));
    std::vector<std::int16_t> want(f.size());
    ae::FloatToInt16(f.data(), want.data(), f.size());
    if (file.ends_with(".mp3")) {
      EXPECT_TRUE(std::any_of(f.begin(), f.end(), [](float x) { return std::abs(x) > 1.0f; })) << "past full scale";
    }

    const HSTREAM view = Open(file, kViewFlags);
    std::vector<std::int16_t> whole(want.size() + 8, 7);
    EXPECT_EQ(ae::ChannelGetData(view, whole.data(), DWORD(whole.size() * 2)), DWORD(want.size() * 2));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), whole.begin()));
    EXPECT_EQ(whole[want.size()], 7) << "nothing written past the end";
    for (std::int64_t chunk : {1, 333, 4096, 70000}) {
      SCOPED_TRACE(chunk);
      ASSERT_TRUE(ae::ChannelSetPosition(view, 0, BASS_POS_BYTE));
      EXPECT_TRUE(Pull16(view, frames, chunk) == want);
    }
    for (std::int64_t at : {12345, 1, 100000, 4095}) {
      SCOPED_TRACE(at);
      ASSERT_TRUE(ae::ChannelSetPosition(view, QWORD(at) * 4, BASS_POS_BYTE));
      const std::vector<std::int16_t> part = Pull16(view, 3000, 1000);
      EXPECT_TRUE(std::equal(part.begin(), part.end(), want.begin() + 2 * at));
    }
    const HSYNC sync = ae::ChannelSetSync(view, BASS_SYNC_POS | BASS_SYNC_MIXTIME, 50000 * 4,
                                          [](HSYNC, DWORD, DWORD, void*) {}, nullptr);
    ASSERT_NE(sync, 0u);
    ASSERT_TRUE(ae::ChannelSetPosition(view, 40000 * 4, BASS_POS_BYTE));
    const std::vector<std::int16_t> synced = Pull16(view, 20000, 3000);
    EXPECT_TRUE(std::equal(synced.begin(), synced.end(), want.begin() + 2 * 40000));
    ae::StreamFree(view);
    ae::StreamFree(deck);
  }
}

// A stream without the prescan flag (a probe of the format) does not scan an
// MP3: its length comes from the encoder's info frame, the same as scanned.
TEST_F(DecodeTest, AnMp3ProbeTakesItsLengthFromItsHeader) {
  const std::string wav = Wav("probe.wav", Noise(2 * 44100 + 321, 0.3f, 8));
  ASSERT_TRUE(MakeMp3(wav, Path("probe.mp3")));
  const HSTREAM probe = Open(Path("probe.mp3"), BASS_UNICODE);
  const HSTREAM scanned = Open(Path("probe.mp3"), kViewFlags);
  ASSERT_NE(probe, 0u);
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(ae::ChannelGetInfo(probe, &info));
  EXPECT_EQ(info.freq, 44100u);
  EXPECT_EQ(info.chans, 2u);
  EXPECT_EQ(ae::ChannelGetLength(probe, BASS_POS_BYTE), ae::ChannelGetLength(scanned, BASS_POS_BYTE));
  EXPECT_EQ(ae::ChannelGetLength(scanned, BASS_POS_BYTE), QWORD(2 * 44100 + 321) * 4);
}

}  // namespace
}  // namespace audio_test
