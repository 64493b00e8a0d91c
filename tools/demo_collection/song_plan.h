// The plan of one demo song: its tempo, where each beat lies, where its sections
// and markers are, which sounds each section has, its tags and its file names.
// Everything the audio, the table row and the tests need is derived from it.
//
// Times are kept in ticks of 0.1 ms, the resolution of a marker time text, and
// every beat lies on a whole tick (the beat period is a whole number of ticks).
// So each marker text holds its time exactly, and the audio puts each beat at
// the frame the audio engine maps that text to.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace demo {

constexpr int kSampleRate = 44100;
constexpr int64_t kTicksPerSecond = 10000;
constexpr int kSectionBeats = 32;  // every intro and break plays 32 beats

// The tempo cluster that holds all songs but the few far outliers (PlanSongs).
constexpr double kClusterLow = 123.7;
constexpr double kClusterHigh = 126.3;

// FrameOfTicks: the first frame at or after a time of `ticks`, computed exactly
// (seconds times 44100, truncated), as the engine turns a marker time into a
// position.
inline int64_t FrameOfTicks(int64_t ticks) { return ticks * 441 / 100; }

// LoopPlan: a loop of `beats` beats starting at beat `begin` (absolute beat
// index), jumped back over `repeat` times. beats == 0: no loop.
struct LoopPlan {
  int begin = 0;
  int beats = 0;
  int repeat = 0;
  bool Exists() const { return beats > 0; }
  int End() const { return begin + beats; }
};

// SectionSounds: the sound flags of an intro or a break; each flag is true
// exactly when the section's audio has that sound.
struct SectionSounds {
  bool fade = false;
  bool bass = false;
  bool vocal = false;
  bool melody = false;
  bool beats = true;
};

// How a beat list lies in the row: as the editor stores a list the user just
// entered (shown-form times, each followed by LF), or one that was loaded and
// saved again (stored-form times, each followed by CR).
enum class BeatListForm { kNone, kEntered, kReloaded };

struct SongTags {
  std::string artist;
  std::string title;
  std::string genre;
  std::string label;
  std::string catno;
  std::string country;
  int year = 0;
};

// SongStyle: the musical material. Chords are semitone offsets from `root`
// (a MIDI note of the fourth octave), one chord a bar, four bars repeating.
struct SongStyle {
  int root = 57;
  std::array<int, 4> chord_roots{};
  std::array<bool, 4> chord_minor{};
  int bass_pattern = 0;   // 0 off-beat eighths, 1 rolling sixteenths, 2 root on the beat and off-beat
  int hat_pattern = 0;    // 0 off-beat open hat, 1 plus closed sixteenths
  double kick_pitch = 50;  // Hz the kick's sweep ends at
  double kick_decay = 0.18;
  double pad_brightness = 0.5;  // 0 dark .. 1 bright
  bool vox = false;       // the song has a sung line
};

struct SongPlan {
  int number = 0;  // 1-based position in the collection; also the row order
  SongTags tags;

  int64_t period_ticks = 5000;  // one beat
  int64_t start_ticks = 0;      // time of beat 0

  // Sections as beat indexes: [begin, end). The intro and the break each span
  // 32 beats counted with their loop repeats.
  int intro_begin = 0;
  int intro_end = 32;
  LoopPlan intro_loop;
  int prestart_beats = 0;  // 0: no intro prestart
  int break_begin = 0;
  int break_end = 0;
  LoopPlan break_loop;
  int mute_beats = 0;      // 0: no break mute
  int continue_beats = 0;  // 0: no break continue
  int skip_begin = -1;     // -1: no skip range
  int skip_end = -1;
  int breakdown_begin = -1;  // body stretch without drums; -1: none
  int breakdown_end = -1;
  int last_beat = 0;         // the final hit of the outro
  SectionSounds intro;
  SectionSounds brk;

  BeatListForm intro_list = BeatListForm::kNone;
  int intro_list_beats = 0;  // beats listed, starting with the beat after the intro begin
  BeatListForm break_list = BeatListForm::kNone;
  int break_list_beats = 0;

  bool mp3 = false;
  std::string folder;     // one folder name below the music (and sleeve) root
  std::string file_stem;  // file name without extension
  bool sleeve = false;

  SongStyle style;
  uint64_t audio_seed = 0;

  // BeatTicks: the time of beat `beat` in ticks.
  int64_t BeatTicks(int beat) const { return start_ticks + beat * period_ticks; }
  // BeatFrame: the frame at which beat `beat` sounds.
  int64_t BeatFrame(int beat) const { return FrameOfTicks(BeatTicks(beat)); }
  // LengthFrames: the whole song, the outro's last hit and its tail included.
  int64_t LengthFrames() const;
  // FileName: the audio file's name with its extension.
  std::string FileName() const { return file_stem + (mp3 ? ".mp3" : ".wav"); }
  std::string SleeveName() const { return file_stem + ".jpg"; }
};

struct PlanOptions {
  uint64_t seed = 1;
  int song_count = 46;
  // Beats between the intro end and the break begin, rounded up to whole bars
  // of 4 beats. 0: full-length songs of one and a half to three minutes with a
  // breakdown; otherwise short songs for tests. Tempi, marker kinds and sound
  // flags are the same whatever the length.
  int body_beats = 0;
  bool mp3 = true;  // every third song is to be an MP3
};

// PlanSongs: the plans of a whole collection; the same options give the same
// plans. The marker features are spread so that every kind occurs in any
// collection of six songs or more (a skip range needs full songs or a body
// of at least 12 beats). Tempi: one song in ten (at most four) far out at
// the edges of 118-132 BPM, the others evenly over kClusterLow..kClusterHigh.
// Intros are mostly drums only (see PlanSounds), so a random mix under the
// strictest rules keeps finding songs.
std::vector<SongPlan> PlanSongs(const PlanOptions& options);

}  // namespace demo
