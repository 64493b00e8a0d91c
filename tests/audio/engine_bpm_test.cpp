// Tempo detection on songs made here: a kick on every beat, an off-beat hat
// and a bass line, at tempi that are no whole number of envelope steps, with
// stretches where the drums stop; drum styles whose strongest repetition is
// not the beat (a backbeat, a shuffle, a waltz, a 3+3+2 bar, breakbeats),
// drawn here and played by recorded instruments; checked after the editor's
// octave fold. Rock with a half-time feel at its full tempo, and bands'
// recordings at the tempo of their charts.
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "platform/audio/bpm_detection.h"
#include "tests/audio/engine_fixture.h"
#include "tests/audio/rhythm_songs.h"

namespace audio_test {
namespace {

class BpmTest : public EngineTest {};

// Fold: the collection editor's octave rule (halve above 160, double below 80).
double Fold(double bpm) { return bpm > 160 ? bpm / 2 : bpm < 80 ? bpm * 2 : bpm; }

struct SongShape {
  double bpm;
  double seconds;
  double first_beat;        // seconds
  double drumless_from = 0; // a stretch without kick and hat, in beats; 0: none
  double drumless_to = 0;
};

// BeatSong: the song's stereo frames at 44.1 kHz.
Frames BeatSong(const SongShape& s) {
  constexpr int kRate = 44100;
  const auto n = std::int64_t(s.seconds * kRate);
  std::vector<float> mono(std::size_t(n), 0.0f);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> noise(-1, 1);
  const double period = 60.0 / s.bpm * kRate;
  for (int j = 0;; ++j) {
    const double at = s.first_beat * kRate + j * period;
    if (at >= double(n)) break;
    const bool drums = !(j >= s.drumless_from && j < s.drumless_to);
    const auto beat = std::int64_t(std::llround(at));
    const auto off = std::int64_t(std::llround(at + period / 2));
    double phase = 0;
    for (std::int64_t i = 0; drums && i < 6000 && beat + i < n; ++i) {  // kick: falling sine
      const double t = double(i) / kRate;
      phase += 2 * M_PI * (50 + 90 * std::exp(-t * 40)) / kRate;
      mono[std::size_t(beat + i)] += float(0.8 * std::exp(-t * 12) * std::sin(phase));
    }
    float last = 0;
    for (std::int64_t i = 0; drums && i < 1500 && off + i < n; ++i) {  // hat: differenced noise
      const float w = noise(gen);
      mono[std::size_t(off + i)] += 0.25f * float(std::exp(-double(i) / 300)) * (w - last);
      last = w;
    }
    for (std::int64_t i = 0; i < std::int64_t(period / 2) && off + i < n; ++i) {  // bass on the off-beat
      const double t = double(i) / kRate;
      mono[std::size_t(off + i)] += float(0.2 * std::sin(2 * M_PI * 55 * t) * std::min(1.0, t * 200));
    }
  }
  Frames f(2 * mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i) f[2 * i] = f[2 * i + 1] = 0.7f * mono[i];
  return f;
}

// The editor's analysis range: the 30 s before the middle, from 0 at least.
float DetectAsTheEditorDoes(HSTREAM s) {
  const double length = ae::ChannelBytes2Seconds(s, ae::ChannelGetLength(s, BASS_POS_BYTE));
  return ae::FxBpmDecodeGet(s, std::max(0.0, length / 2 - 30), length / 2, 0, 0, nullptr, nullptr);
}

// ExpectTempo: the file's tempo, detected over the editor's range and folded,
// is the folded `truth` within a twentieth of a BPM.
void ExpectTempo(const std::string& file, double truth) {
  const HSTREAM s = EngineTest::Open(file, EngineTest::kViewFlags);
  ASSERT_NE(s, 0u);
  const float bpm = DetectAsTheEditorDoes(s);
  EXPECT_NEAR(Fold(bpm), Fold(truth), 0.05) << "detected " << bpm;
  ae::StreamFree(s);
}

TEST_F(BpmTest, SongsFrom90To180BpmAreDetectedWithinTwentiethOfABpm) {
  const SongShape songs[] = {
      {90.0, 40, 0.0},           {97.3, 40, 0.31},  {110.55, 45, 0.12, 8, 16}, {123.45, 40, 0.05},
      {125.0, 100, 0.5, 40, 56}, {128.0, 40, 0.0},  {133.7, 40, 0.2},          {140.0, 40, 0.0, 4, 12},
      {150.7, 40, 0.44},         {159.0, 60, 0.1},  {174.0, 40, 0.0},          {180.0, 40, 0.27},
  };
  for (const SongShape& song : songs) {
    SCOPED_TRACE(testing::Message() << song.bpm << " BPM, " << song.seconds << " s");
    const std::string p = Path("song.wav");
    ASSERT_TRUE(WriteAudio(p, BeatSong(song), 44100));
    ExpectTempo(p, song.bpm);
  }
}

// The beat level: a comb at a dotted beat (3+3+2), at a bar, or between the
// beats fits worse than one on the beat.
TEST_F(BpmTest, DrumStylesAreDetectedAtTheirBeatLevel) {
  using rhythm::Style;
  const rhythm::Song songs[] = {
      {Style::kFourOnTheFloor, 76, 70}, {Style::kFourOnTheFloor, 104, 70}, {Style::kRockBackbeat, 95, 70},
      {Style::kRockBackbeat, 104, 70},  {Style::kShuffle, 128, 70},        {Style::kWaltz, 174, 70},
      {Style::kTresillo, 104, 70},      {Style::kTresillo, 122, 70},       {Style::kTresillo, 150, 70},
      {Style::kTresillo, 170, 70},      {Style::kBreakbeat, 95, 70},       {Style::kBreakbeat, 104, 70},
  };
  for (const rhythm::Song& song : songs) {
    SCOPED_TRACE(testing::Message() << rhythm::StyleName(song.style) << " at " << song.bpm << " BPM");
    ASSERT_TRUE(WriteAudio(Path("song.wav"), rhythm::SynthSong(song), 44100));
    ExpectTempo(Path("song.wav"), song.bpm);
  }
}

// The same styles played by recorded instruments (a sampled acoustic kit,
// bass, piano and strings, with the synthesizer's reverb), one as an MP3.
TEST_F(BpmTest, RecordedInstrumentsAreDetectedAtTheirBeatLevel) {
  using rhythm::Style;
  struct Case {
    rhythm::Song song;
    bool mp3;
  };
  const Case cases[] = {
      {{Style::kTresillo, 95, 70}, true},  {{Style::kTresillo, 122, 70}, false},
      {{Style::kTresillo, 170, 70}, false}, {{Style::kRockBackbeat, 95, 70}, false},
      {{Style::kShuffle, 104, 70}, false},  {{Style::kWaltz, 150, 70}, false},
      {{Style::kBreakbeat, 170, 70}, false}, {{Style::kFourOnTheFloor, 128, 70}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << rhythm::StyleName(c.song.style) << " at " << c.song.bpm << " BPM");
    std::string why;
    ASSERT_TRUE(rhythm::RenderRecorded(c.song, dir_, Path("song.wav"), why)) << why;
    std::string file = Path("song.wav");
    if (c.mp3) {
      ASSERT_TRUE(MakeMp3(file, Path("song.mp3")));
      file = Path("song.mp3");
    }
    ExpectTempo(file, rhythm::MidiBpm(c.song.bpm));
  }
}

// Rock with a half-time feel: kick on 1 and snare on 3, so that the drums'
// strongest repetition is every two beats, over eighth hats, a bass note and
// a distorted chord on every beat, all a few milliseconds off the grid as
// played. The tempo is the beat the band plays, not the half the drums
// accent, and is given as is (no fold: near 160 the fold would hide it).
TEST_F(BpmTest, HalfTimeRockIsDetectedAtItsFullTempo) {
  for (double bpm : {160.5, 165.5, 170.0, 174.3, 180.0}) {
    SCOPED_TRACE(testing::Message() << "drawn at " << bpm << " BPM");
    ASSERT_TRUE(WriteAudio(Path("song.wav"), rhythm::SynthSong({rhythm::Style::kHalfTimeRock, bpm, 70}), 44100));
    const HSTREAM s = Open(Path("song.wav"), kViewFlags);
    ASSERT_NE(s, 0u);
    EXPECT_NEAR(DetectAsTheEditorDoes(s), bpm, 0.05);
    ae::StreamFree(s);
  }
  for (double bpm : {163.0, 177.7}) {
    SCOPED_TRACE(testing::Message() << "recorded at " << bpm << " BPM");
    std::string why;
    ASSERT_TRUE(rhythm::RenderRecorded({rhythm::Style::kHalfTimeRock, bpm, 70}, dir_, Path("song.wav"), why)) << why;
    const HSTREAM s = Open(Path("song.wav"), kViewFlags);
    ASSERT_NE(s, 0u);
    EXPECT_NEAR(DetectAsTheEditorDoes(s), rhythm::MidiBpm(bpm), 0.05);
    ae::StreamFree(s);
  }
}

// Bands' recordings (real drums, bass and guitars, some played loosely,
// with dense double-kick fills and syncopated figures) at the tempo of the
// chart a rhythm game plays them by. Which of two octaves a chart counts in
// is its author's choice (a half-time feel is charted at the full tempo in
// one song, an even beat at the half in another), so the tempo is checked as
// the editor shows it, after its fold. A band holds its tempo less exactly
// than a drawn song: within a thousandth of it, as the tempo benchmark asks.
TEST_F(BpmTest, RecordedRockSongsAreDetectedAtTheirChartsTempo) {
  std::string why;
  const std::vector<rhythm::ChartedSong> songs = rhythm::ChartedSongs(why);
  if (songs.empty()) GTEST_SKIP() << why;
  for (const rhythm::ChartedSong& song : songs) {
    SCOPED_TRACE(testing::Message() << song.name << ", charted at " << song.bpm << " BPM");
    const HSTREAM s = Open(song.audio, kViewFlags);
    ASSERT_NE(s, 0u) << ae::ErrorGetCode();
    const float bpm = DetectAsTheEditorDoes(s);
    EXPECT_NE(bpm, -1.0f);
    EXPECT_NEAR(Fold(bpm), Fold(song.bpm), 0.001 * Fold(song.bpm)) << "detected " << bpm;
    ae::StreamFree(s);
  }
}

// The chart reader finds the one tempo of a MIDI file's tempo map, and
// refuses a map whose tempo changes, and the packs' charts read as their
// authors set them.
TEST_F(BpmTest, ChartsGiveTheirOneTempo) {
  const std::string midi = rhythm::MidiSong({rhythm::Style::kRockBackbeat, 133.3, 10});
  {
    std::ofstream(Path("steady.mid"), std::ios::binary) << midi;
    // A second track that moves to 100 BPM after a beat.
    std::string changed = midi;
    changed[9] = 1;
    changed[11] = 2;
    changed += std::string("MTrk\0\0\0\x0c", 8) + std::string("\x83\x60\xFF\x51\x03\x09\x27\xC0\0\xFF\x2F\0", 12);
    std::ofstream(Path("changed.mid"), std::ios::binary) << changed;
  }
  EXPECT_NEAR(rhythm::SteadyMidiTempo(Path("steady.mid")), rhythm::MidiBpm(133.3), 1e-9);
  EXPECT_EQ(rhythm::SteadyMidiTempo(Path("changed.mid")), 0.0);
  EXPECT_EQ(rhythm::SteadyMidiTempo(Path("missing.mid")), 0.0);
  std::string why;
  const std::vector<rhythm::ChartedSong> songs = rhythm::ChartedSongs(why);
  if (songs.empty()) GTEST_SKIP() << why;
  std::map<std::string, double> tempo;
  for (const rhythm::ChartedSong& song : songs) tempo[song.name] = std::round(song.bpm * 1000) / 1000;
  const std::map<std::string, double> charted = {
      {"muldjord/armygeddon", 170}, {"muldjord/chaos_god", 170},         {"muldjord/internal_degeneration", 190},
      {"muldjord/mutilated_mime", 180}, {"sectoid/Escape from chaosland", 135}, {"sectoid/Feelings", 95},
      {"sectoid/Metal madness", 150}, {"sectoid/War of freedom", 140}};
  EXPECT_EQ(tempo, charted);
}

TEST_F(BpmTest, AnMp3IsDetectedAsItsWavAndTheStreamKeepsItsPosition) {
  const SongShape song{126.3, 50, 0.2};
  ASSERT_TRUE(WriteAudio(Path("s.wav"), BeatSong(song), 44100));
  ASSERT_TRUE(MakeMp3(Path("s.wav"), Path("s.mp3")));
  const HSTREAM s = Open(Path("s.mp3"), kViewFlags);
  ASSERT_NE(s, 0u);
  ASSERT_TRUE(ae::ChannelSetPosition(s, 4000, BASS_POS_BYTE));
  EXPECT_NEAR(Fold(DetectAsTheEditorDoes(s)), song.bpm, 0.05);
  EXPECT_EQ(ae::ChannelGetPosition(s, BASS_POS_BYTE), 4000u);
  ae::StreamFree(s);
}

// A WAV file held in memory is a stream like the file, and its tempo is read
// from the memory block.
TEST_F(BpmTest, AWavInMemoryIsDetectedAsTheFile) {
  const rhythm::Song song{rhythm::Style::kRockBackbeat, 117.3, 50};
  ASSERT_TRUE(WriteAudio(Path("s.wav"), rhythm::SynthSong(song), 44100));
  std::ifstream in(Path("s.wav"), std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const HSTREAM file = Open(Path("s.wav"), kViewFlags);
  const HSTREAM memory = ae::StreamCreateFile(TRUE, image.data(), 0, image.size(), BASS_STREAM_DECODE);
  ASSERT_NE(memory, 0u) << ae::ErrorGetCode();
  EXPECT_EQ(ae::ChannelGetLength(memory, BASS_POS_BYTE), ae::ChannelGetLength(file, BASS_POS_BYTE));
  EXPECT_EQ(DetectAsTheEditorDoes(memory), DetectAsTheEditorDoes(file));
  EXPECT_NEAR(Fold(DetectAsTheEditorDoes(memory)), song.bpm, 0.05);
  EXPECT_EQ(ae::StreamCreateFile(TRUE, image.data(), 0, 40, BASS_STREAM_DECODE), 0u) << "a cut header";
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_FILEFORM);
  EXPECT_EQ(ae::StreamCreateFile(TRUE, image.data(), 0, 0, BASS_STREAM_DECODE), 0u) << "no length";
  ae::StreamFree(memory);
  ae::StreamFree(file);
}

TEST_F(BpmTest, TheRequestedRangeBoundsTheTempo) {
  // A 100 BPM song asked between 150 and 250 gives its double; asked between
  // 40 and 70, its half.
  ASSERT_TRUE(WriteAudio(Path("s.wav"), BeatSong({100.0, 40, 0.0}), 44100));
  const HSTREAM s = Open(Path("s.wav"), kViewFlags);
  ASSERT_NE(s, 0u);
  EXPECT_NEAR(ae::FxBpmDecodeGet(s, 0, 30, 150 | (250 << 16), 0, nullptr, nullptr), 200.0, 0.1);
  EXPECT_NEAR(ae::FxBpmDecodeGet(s, 0, 30, 40 | (70 << 16), 0, nullptr, nullptr), 50.0, 0.05);
  ae::StreamFree(s);
}

TEST_F(BpmTest, NoSteadyBeatOrABadCallGivesTheErrorValue) {
  ASSERT_TRUE(WriteAudio(Path("silence.wav"), Constant(44100 * 40, 0, 0), 44100));
  ASSERT_TRUE(WriteAudio(Path("noise.wav"), Noise(44100 * 30, 0.5f, 3), 44100));
  ASSERT_TRUE(WriteAudio(Path("short.wav"), BeatSong({120.0, 1.5, 0.0}), 44100));
  for (const char* name : {"silence.wav", "noise.wav", "short.wav"}) {
    SCOPED_TRACE(name);
    const HSTREAM s = Open(Path(name), kViewFlags);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(DetectAsTheEditorDoes(s), -1.0f);
    EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_UNKNOWN);
    ae::StreamFree(s);
  }
  const HSTREAM s = Open(Path("silence.wav"), kViewFlags);
  EXPECT_EQ(ae::FxBpmDecodeGet(s, 10, 10, 0, 0, nullptr, nullptr), -1.0f) << "empty range";
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_ILLPARAM);
  EXPECT_EQ(ae::FxBpmDecodeGet(s, 0, 10, 180 | (90 << 16), 0, nullptr, nullptr), -1.0f) << "bounds swapped";
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_ILLPARAM);
  ae::StreamFree(s);
  EXPECT_EQ(ae::FxBpmDecodeGet(s, 0, 10, 0, 0, nullptr, nullptr), -1.0f) << "freed stream";
  EXPECT_EQ(ae::ErrorGetCode(), BASS_ERROR_HANDLE);
}

}  // namespace
}  // namespace audio_test
