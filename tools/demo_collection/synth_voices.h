// The instruments of the demo songs and jingles, each rendered once as a short
// stereo sound that the arrangement then places at exact frames. Every sound
// starts at its own frame 0 with its attack, so a kick placed at a beat's frame
// has its onset exactly there.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/demo_collection/stereo_buffer.h"

namespace demo {

// NoiseSource: deterministic white noise in [-1, 1).
class NoiseSource {
 public:
  explicit NoiseSource(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) * (2.0f / 4294967296.0f) - 1.0f;
  }

 private:
  uint32_t state_;
};

// MidiFrequency: the frequency in Hz of MIDI note `note` (69 = 440 Hz).
double MidiFrequency(int note);

// MakeKick: a sine sweeping down to `end_pitch` Hz with a click on its first
// millisecond, decaying with time constant `decay` seconds.
StereoBuffer MakeKick(double end_pitch, double decay, NoiseSource& noise);

// MakeHat: bright noise with time constant `decay` (closed ~0.02 s, open ~0.08 s),
// panned by `pan` (-1 left .. 1 right).
StereoBuffer MakeHat(double decay, double pan, NoiseSource& noise);

// MakeClap: three quick noise bursts and a short tail, swelling in over 1.5 ms.
StereoBuffer MakeClap(NoiseSource& noise);

// MakeCrash: a long noise cymbal for the final hit.
StereoBuffer MakeCrash(NoiseSource& noise);

// MakeBassNote: a filtered saw of `seconds` length.
StereoBuffer MakeBassNote(double frequency, double seconds, double brightness);

// MakeChord: detuned saws of all `frequencies`, low-pass filtered, spread over
// both channels, with the given attack and a short release at the end.
StereoBuffer MakeChord(const std::vector<double>& frequencies, double seconds, double brightness,
                       double attack);

// MakeVoxNote: a sung vowel-like tone with vibrato.
StereoBuffer MakeVoxNote(double frequency, double seconds);

// MakeRiser: noise that swells and brightens over `seconds`.
StereoBuffer MakeRiser(double seconds, NoiseSource& noise);

// MakeBell: an inharmonic bell tone for the jingles.
StereoBuffer MakeBell(double frequency, double seconds);

// MakeSweep: a noise whoosh that rises and falls over `seconds`.
StereoBuffer MakeSweep(double seconds, NoiseSource& noise);

}  // namespace demo
