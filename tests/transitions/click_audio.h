// Click-track audio for measuring a mix: short band-limited clicks whose
// centres sit at exact (fractional) sample times, written as stereo float
// WAV files, and an onset detector that finds those centres again in rendered
// output to a small fraction of a sample.
#pragma once
#include <string>
#include <vector>

inline constexpr int kFixtureRate = 44100;

// A click: a Hann-windowed sine burst that starts on its beat and lasts
// 2 x kClickHalfWidth seconds, as a kick's attack starts on the beat. Its
// energy centroid lies kClickHalfWidth after its start in the file, and that
// span divided by the playing speed in the output; the centroid survives
// resampling, volume changes and the 300 Hz beat filter.
inline constexpr double kClickFrequency = 2205.0;
inline constexpr double kClickHalfWidth = 0.0012;

struct Click {
  double at = 0;     // start (the beat), seconds of the file
  int channel = 0;   // 0 left, 1 right
  float amp = 0.5f;  // peak of the window
};

// A constant level on one channel over [from, to) seconds.
struct DcSpan {
  double from = 0, to = 0;
  int channel = 0;
  float level = 0;
};

// ClickSample: the click starting at frame `start` sampled at frame n,
// amplitude 1.
double ClickSample(double n, double start);

// BeatFrame: the output frame of the beat of a click found at `onset`, for a
// song playing at `speed` times its own rate.
double BeatFrame(double centroid, double speed);

// WriteClickTrack: a stereo 32-bit float WAV file at `rate` Hz (kFixtureRate
// unless given) of `seconds` length holding the clicks and levels; a click
// sounds at the same time whatever the rate. True when written.
bool WriteClickTrack(const std::string& nativePath, double seconds, const std::vector<Click>& clicks,
                     const std::vector<DcSpan>& levels, int rate = kFixtureRate);

// Onset: a click found in one channel of interleaved stereo output.
struct Onset {
  double frame = 0;  // centre, fractional output frame
  double peak = 0;   // largest absolute sample of the burst
};

// FindClicks: every click of `channel` in interleaved stereo `pcm`: each run
// of samples above `threshold` (runs closer than the click's width merge)
// gives one onset at the energy centroid of the samples around it. The
// channel must hold nothing but clicks (and silence) around each click.
std::vector<Onset> FindClicks(const std::vector<float>& pcm, int channel, double threshold = 0.02);
