// Songs at a known tempo in several drum styles, for the tempo detection:
// drawn by our own simple synthesis, or written as a General MIDI file and
// rendered by the fluidsynth program through the FluidR3 sound font, whose
// instruments are recorded samples (a real kit, bass, piano, strings).
#pragma once

#include <string>
#include <vector>

namespace rhythm {

enum class Style {
  kFourOnTheFloor,  // kick on every beat, open hat between
  kRockBackbeat,    // kick on 1 and 3 (and the "and" of 3), loud snare on 2 and 4, eighth hats
  kShuffle,         // swung eighths on the triplet grid, snare on 2 and 4
  kWaltz,           // three beats a bar, a heavy downbeat, light hits on 2 and 3
  kTresillo,        // 3+3+2: kick and bass every dotted beat, soft snare on 4
  kBreakbeat,       // syncopated kick, snare on 2 and 4, sixteenth hats (drum and bass when fast)
  kHalfTimeRock,    // kick on 1, snare on 3 (the drums' strongest repetition is half the beat), eighth
                    // hats, an eighth-note bass and distorted power chords on every beat
};

const char* StyleName(Style style);

struct Song {
  Style style;
  double bpm;       // as asked; the MIDI file's tempo is the nearest whole microsecond a beat
  double seconds;
};

// SynthSong: stereo float frames at 44100 Hz, the song's hits drawn by
// simple synthesis with a bass note under every bar.
std::vector<float> SynthSong(const Song& song);

// MidiSong: a standard MIDI file of the song: drums, a bass line, piano
// chords and sustained strings on a four-bar progression.
std::string MidiSong(const Song& song);

// MidiBpm: the tempo the MIDI file really holds (its whole microseconds a beat).
double MidiBpm(double bpm);

// SoundFontPath: the General MIDI sound font the recorded songs are
// rendered with ("" when it is not installed).
std::string SoundFontPath();

// RenderRecorded: the song rendered to a 44100 Hz stereo WAV at `wav` by
// the fluidsynth program; false (with the reason) when it cannot be done.
bool RenderRecorded(const Song& song, const std::string& folder, const std::string& wav, std::string& why);

// SteadyMidiTempo: the tempo (BPM) of a standard MIDI file whose tempo map
// holds one tempo throughout; 0 when the file cannot be read or its tempo
// changes.
double SteadyMidiTempo(const std::string& midi_path);

// ChartedSong: a band's recording with the chart a rhythm game plays it by.
struct ChartedSong {
  std::string name;
  std::string audio;  // Ogg Vorbis, 44100 Hz stereo: the band without the guitar part the game's player plays
  double bpm;         // the chart's tempo map: the tempo the band recorded to
};

// ChartedSongs: the songs of the rhythm game's song packs that Debian ships
// (fretsonfire-songs-muldjord, fretsonfire-songs-sectoid: rock and metal
// with real drums, bass and guitars, CC BY-SA), those whose chart holds one
// tempo; empty, with the reason, when the packs are not installed.
std::vector<ChartedSong> ChartedSongs(std::string& why);

}  // namespace rhythm
