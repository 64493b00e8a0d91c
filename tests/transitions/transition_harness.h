// The measuring harness of the transition tests: click-track songs and
// jingles in a small collection made with the suite's own table code, the
// real audio engine, a mix prepared as a new mix prepares it, and the mix
// rendered through a decoding mixer that the test pulls into memory, so the
// position callbacks run exactly as they do in playback.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "click_audio.h"
#include "platform/audio/audio_api.h"

// A song of the fixture collection. Times are seconds of its file and must be
// whole tenths of a millisecond (the stored marker texts hold four decimals).
struct FixtureSong {
  double bpm = 120;
  double length = 0;
  double introprefix = 0, introstart = 0, introend = 0, breakstart = 0, breakend = 0;
  double breakmute = 0, breakcontinue = 0;
  int introfade = 0, breakfade = 0, introbeats = 1, breakbeats = 1;
  double introloopstart = -1, introloopend = -1, breakloopstart = -1, breakloopend = -1;  // -1: none
  int introlooprepeat = 0, breaklooprepeat = 0;
  double skipstart = -1, skipend = -1;
  std::vector<double> breakbeatlist;  // empty: evenly spaced
  std::vector<Click> clicks;
  std::vector<DcSpan> levels;
  int rate = kFixtureRate;  // sample rate of its file
};

// One beat of output in the fixtures (600 BPM keeps them short); a beat of
// the file, kBeat x factor, stays whole tenths of a millisecond for every
// whole-percent factor.
inline constexpr double kBeat = 0.1;

// EvenSong: a song whose 32 intro and 32 break beats fall every `beat`
// seconds of output when it plays at `factor` x 44100 Hz (its file is that
// much slower): intro from 4 to 36 beats, break from 48 to 80 beats, 84 beats
// long, all in output beats; clicks on every beat of both sections in
// `channel`; every time `offset` seconds later in the file. `beat` x
// `factor` and `offset` must be whole tenths of a millisecond.
FixtureSong EvenSong(double factor, int channel, double beat = kBeat, double offset = 0);

// LengthenBody: `seconds` more between the song's intro end and its break
// begin (its later clicks, markers and end move with it), so the next song's
// preparation and the status tick have that long before the mix point.
void LengthenBody(FixtureSong& song, double seconds);

// Cut: the song's clicks of its first `beats` file beats of a section that
// begins at `begin` (intro or break) are kept, later ones of that section
// removed; its end moved there. Used to make room for a loop.
void CutSection(FixtureSong& song, bool intro, int beats, double fileBeat);

// SourcePeak: the largest absolute sample of a click of amplitude `amp`
// starting at `start` seconds, as written into a file.
double SourcePeak(double start, double amp);

// ClickAt: the click of `found` nearest `frame`, or nullptr when none lies
// within `window` frames.
const Onset* ClickAt(const std::vector<Onset>& found, double frame, double window = 200);

// The jingles every test's jingles database holds, by id: 1 "end.wav" (no
// continue point), 2 "cont.wav" (continue 1 s), 3 "long.wav" (continue
// 0.5 s). Each test writes the files it needs with WriteJingle.
inline constexpr double kContinueJingleAt = 1.0;
inline constexpr double kLongJingleContinueAt = 0.5;

// A call into the audio engine that the transition engine made.
struct EngineCall {
  std::string what;  // "freq", "vol", "slide", "sync", "setpos", "fx" (position = effect handle,
                     // proc = priority), "removefx", "plug", "free"
  uint32_t handle = 0;
  double value = 0;     // attribute value, slide time in ms, effect type
  uint64_t position = 0;  // byte position of a sync or a seek
  void* proc = nullptr;
  // A sync only: the handle the engine returned, its type, and whether it
  // was set through the core's call (BASS_ChannelSetSync) or the mixer's.
  uint64_t result = 0;
  uint32_t type = 0;
  bool core = false;
};

class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // AddSongs: a fresh music database holding the songs in order (ids 1, 2,
  // ...), their click tracks in the music folder, opened as the player's
  // song connection.
  std::vector<int64_t> AddSongs(const std::vector<FixtureSong>& songs);
  // WriteJingle: jingle file `name` of the jingles folder.
  void WriteJingle(const std::string& name, double seconds, const std::vector<Click>& clicks,
                   const std::vector<DcSpan>& levels = {});
  // PrepareMix: prepares an ID-list mix of `ids` as a new mix does (playlist
  // built, row rates set, the first song in a new mixer, the next song
  // loaded, the transition armed); with `startRow` > 0 the mix starts at that
  // row as after a playlist jump. The mixer decodes unless `decoding` is false.
  void PrepareMix(const std::vector<int64_t>& ids, bool decoding = true, int64_t startRow = 0);
  // PrepareRandomMix: a random mix from song `firstId`, prepared as a new mix
  // prepares it: the collection's BPM bounds read, every further row picked
  // by the selection under MixSettings (MaxSongs rows at most), the next song
  // loaded and the transition armed.
  void PrepareRandomMix(int64_t firstId, bool decoding = true);
  // LayJingle: jingles on, and every row of the prepared mix holds jingle
  // `id` in its Jingle column, as the playlist builder writes one: a rendered
  // mix takes its playing row's jingle at each mix point. For a playing mix
  // the id is also published, and the jingle made ready, as the status tick
  // does for a song that a new mix starts. Every transition then lays that
  // jingle.
  void LayJingle(const std::string& id);
  // Render: pulls the decoding mixer `pullFrames` frames at a time until it
  // ends (or `maxSeconds`), interleaved stereo.
  std::vector<float> Render(int pullFrames, double maxSeconds = 120);
  // ReleaseMix: frees the mixer, the decks' streams and the jingle, closes
  // the song database and resets the player's state.
  void ReleaseMix();
  // Calls: the engine calls recorded since SetUp.
  std::vector<EngineCall> Calls();
  // Database: the music database file of AddSongs (native).
  std::string Database() const { return folder_ + "database.sqlite"; }

  std::string folder_;  // native, ends with '/'
  std::string musicDir_;
  std::string jingleDir_;
  std::vector<FixtureSong> songs_;

 private:
  // StartPreparedMix: the built playlist's row `startRow` (loaded in the
  // current deck) in a new mixer, the next song loaded, the transition armed.
  void StartPreparedMix(bool decoding, int64_t startRow);
};

// Frames: seconds x 44100, which the fixtures keep whole or half frames.
double Frames(double seconds);
// SongBytesAt: the byte position of a time of a 44.1 kHz float stream, whole
// frames truncated, computed exactly from tenths of milliseconds.
uint64_t SongBytesAt(double seconds);

// SongBeats: the beat frames of each song of a chain whose songs click in
// alternate channels (song 0 left), each `clicksPerSong` clicks, song i
// playing at speed factors[i] while its clicks sound.
std::vector<std::vector<Onset>> SongBeats(const std::vector<float>& pcm, const std::vector<double>& factors,
                                          size_t clicksPerSong = 64);

// Beat pairs: each click of `incoming` with the nearest click of `outgoing`
// closer than `window` frames; `error` is incoming - outgoing.
struct BeatPair {
  double incoming = 0, outgoing = 0, error = 0;
};
std::vector<BeatPair> PairBeats(const std::vector<Onset>& incoming, const std::vector<Onset>& outgoing,
                                double window = 400);

// WorstBeatError: the largest |error| seen by any test of this process, and
// the recorder the beat tests feed.
void NoteBeatError(double error);
double WorstBeatError();
