/*
 * Renders each instrument into a new StereoBuffer frame by frame, keeping filter, envelope and
 * phase state in locals. An exponential envelope is multiplied by exp(-1/(tau*rate)) each frame,
 * so it falls by a factor e per time constant tau. Noise sounds draw from the caller's
 * NoiseSource, so the same seed and call order give the same audio. Most sounds end with Release,
 * which fades their tail to silence.
 */
#include "tools/demo_collection/synth_voices.h"

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;

// FramesOf: seconds to whole frames, truncated.
int64_t FramesOf(double seconds) { return static_cast<int64_t>(seconds * kRate); }

// OnePole: the coefficient of a one-pole low-pass at `hz`.
double OnePole(double hz) { return 1.0 - std::exp(-2.0 * kPi * std::min(hz, kRate * 0.45) / kRate); }

// SawOscillator: a band-limited (polyBLEP) sawtooth.
class SawOscillator {
 public:
  // step_ is the phase advance per frame in cycles; for example, 110 Hz gives 110/44100 ≈ 0.0025.
  SawOscillator(double frequency, double phase) : step_(frequency / kRate), phase_(phase) {}
  double Next() {
    // The plain ramp jumps from just under 1 to -1 once per cycle, and Blep subtracts a small
    // polynomial within one step of that jump to soften it.
    double value = 2.0 * phase_ - 1.0;
    value -= Blep(phase_);
    phase_ += step_;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return value;
  }

 private:
  double Blep(double t) const {
    // Just after the wrap, t is rescaled to [0, 1) and the correction 2t - t² - 1 runs from -1 at
    // the jump up to 0.
    if (t < step_) {
      t /= step_;
      return t + t - t * t - 1.0;
    }
    // Just before the wrap, t maps into (-1, 0] and the correction runs from 0 up to 1 at the
    // jump.
    if (t > 1.0 - step_) {
      t = (t - 1.0) / step_;
      return t * t + t + t + 1.0;
    }
    return 0.0;
  }
  double step_;
  double phase_;
};

// Release: a linear fade over the last `frames` frames of a buffer, so no sound
// ends with a click.
void Release(StereoBuffer& b, int64_t frames) {
  const int64_t n = b.Frames();
  frames = std::min(frames, n);
  // i counts back from the last frame, whose gain is 0. With frames=4, the last four frames get 0,
  // 0.25, 0.5 and 0.75, and frames ≤ 0 changes nothing.
  for (int64_t i = 0; i < frames; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(frames);
    b.samples[static_cast<size_t>(2 * (n - 1 - i))] *= g;
    b.samples[static_cast<size_t>(2 * (n - 1 - i) + 1)] *= g;
  }
}

}  // namespace

// Each semitone multiplies the frequency by 2^(1/12), so note 81 gives 880 Hz and note 60 gives
// about 261.63 Hz.
double MidiFrequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

StereoBuffer MakeKick(double end_pitch, double decay, NoiseSource& noise) {
  // The sound lasts five decay time constants, by which point env has fallen to about e^-5 ≈
  // 0.007.
  const int64_t n = FramesOf(decay * 5.0);
  StereoBuffer b(n);
  double phase = 0.0;
  double sweep = 1.0;
  // Pitch starts at end_pitch + 130 Hz, and the extra 130 Hz shrinks with a 35 ms time constant;
  // the noise click fades with a 1.2 ms one.
  const double sweep_step = std::exp(-1.0 / (0.035 * kRate));
  double env = 1.0;
  const double env_step = std::exp(-1.0 / (decay * kRate));
  double click = 1.0;
  const double click_step = std::exp(-1.0 / (0.0012 * kRate));
  for (int64_t i = 0; i < n; ++i) {
    const double f = end_pitch + 130.0 * sweep;
    const double v = std::sin(phase) * env + 0.35 * click * noise.Next();
    phase += 2.0 * kPi * f / kRate;
    sweep *= sweep_step;
    env *= env_step;
    click *= click_step;
    b.samples[static_cast<size_t>(2 * i)] = static_cast<float>(v);
    b.samples[static_cast<size_t>(2 * i + 1)] = static_cast<float>(v);
  }
  Release(b, 64);
  return b;
}

StereoBuffer MakeHat(double decay, double pan, NoiseSource& noise) {
  const int64_t n = FramesOf(decay * 6.0);
  StereoBuffer b(n);
  double env = 1.0;
  const double env_step = std::exp(-1.0 / (decay * kRate));
  double prev1 = 0.0;
  double prev2 = 0.0;
  // This is an equal-power pan, where left² + right² = 1. Pan 0 gives about 0.707 per side, and
  // pan -1 sends everything left.
  const double left = std::sqrt(0.5 * (1.0 - pan));
  const double right = std::sqrt(0.5 * (1.0 + pan));
  for (int64_t i = 0; i < n; ++i) {
    const double x = noise.Next();
    const double hp = x - 2.0 * prev1 + prev2;  // second difference: only the top octaves stay
    prev2 = prev1;
    prev1 = x;
    const double v = 0.35 * hp * env;
    env *= env_step;
    b.samples[static_cast<size_t>(2 * i)] = static_cast<float>(v * left);
    b.samples[static_cast<size_t>(2 * i + 1)] = static_cast<float>(v * right);
  }
  Release(b, 32);
  return b;
}

StereoBuffer MakeClap(NoiseSource& noise) {
  const int64_t n = FramesOf(0.25);
  StereoBuffer b(n);
  double lp = 0.0;
  double hp_state = 0.0;
  const double a = OnePole(2500.0);
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double env = 0.0;
    // Bursts start at 0, 11 and 22 ms, each decaying with a 6 ms time constant. The envelope takes
    // the largest of them, not their sum.
    for (int k = 0; k < 3; ++k) {
      const double tk = t - 0.011 * k;
      if (tk >= 0.0) env = std::max(env, std::exp(-tk / 0.006));
    }
    if (t >= 0.022) env = std::max(env, 0.6 * std::exp(-(t - 0.022) / 0.06));
    const double x = noise.Next();
    lp += a * (x - lp);
    // lp low-passes the noise at 2500 Hz and hp_state follows lp at 700 Hz, so their difference
    // keeps roughly the band between the two.
    const double band = lp - hp_state;
    hp_state += OnePole(700.0) * (lp - hp_state);
    // A clap swells over its first 1.5 ms, so that the kick it lands with
    // gives the beat's attack alone (its noise would otherwise add to the
    // kick's first frames or take from them, by chance).
    const double swell = std::min(1.0, t / 0.0015);
    const double v = 1.6 * band * env * swell;
    b.samples[static_cast<size_t>(2 * i)] = static_cast<float>(v);
    b.samples[static_cast<size_t>(2 * i + 1)] = static_cast<float>(v * 0.9);
  }
  Release(b, 64);
  return b;
}

StereoBuffer MakeCrash(NoiseSource& noise) {
  const int64_t n = FramesOf(1.4);
  StereoBuffer b(n);
  double env = 1.0;
  const double env_step = std::exp(-1.0 / (0.35 * kRate));
  double pl = 0.0;
  double pr = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    // Two draws per frame give each channel its own noise. Each channel's first difference tilts
    // it toward high frequencies.
    const double xl = noise.Next();
    const double xr = noise.Next();
    b.samples[static_cast<size_t>(2 * i)] = static_cast<float>(0.3 * (xl - pl) * env);
    b.samples[static_cast<size_t>(2 * i + 1)] = static_cast<float>(0.3 * (xr - pr) * env);
    pl = xl;
    pr = xr;
    env *= env_step;
  }
  Release(b, 2048);
  return b;
}

StereoBuffer MakeBassNote(double frequency, double seconds, double brightness) {
  const int64_t n = std::max<int64_t>(FramesOf(seconds), 64);
  StereoBuffer b(n);
  SawOscillator saw(frequency, 0.0);
  double lp1 = 0.0;
  double lp2 = 0.0;
  double cutoff_env = 1.0;
  const double cutoff_step = std::exp(-1.0 / (0.06 * kRate));
  // The cutoff starts 1400 Hz above base and falls back with a 60 ms time constant. Brightness 0
  // gives a base of 180 Hz and brightness 1 gives 600 Hz.
  const double base = 180.0 + 420.0 * brightness;
  for (int64_t i = 0; i < n; ++i) {
    const double a = OnePole(base + 1400.0 * cutoff_env);
    const double x = saw.Next() + 0.6 * std::sin(2.0 * kPi * frequency * static_cast<double>(i) / kRate);
    lp1 += a * (x - lp1);
    lp2 += a * (lp1 - lp2);
    cutoff_env *= cutoff_step;
    const double attack = std::min(1.0, static_cast<double>(i) / (0.003 * kRate));
    const float v = static_cast<float>(0.8 * lp2 * attack);
    b.samples[static_cast<size_t>(2 * i)] = v;
    b.samples[static_cast<size_t>(2 * i + 1)] = v;
  }
  Release(b, FramesOf(0.012));
  return b;
}

StereoBuffer MakeChord(const std::vector<double>& frequencies, double seconds, double brightness,
                       double attack) {
  const int64_t n = std::max<int64_t>(FramesOf(seconds), 64);
  StereoBuffer b(n);
  const double a = OnePole(600.0 + 3000.0 * brightness);
  const double detune = std::pow(2.0, 7.0 / 1200.0);
  // The 0.5 is split between the notes. The max with 1 avoids dividing by zero, and an empty list
  // leaves the buffer silent.
  const double gain = 0.5 / std::max<size_t>(1, frequencies.size());
  for (size_t k = 0; k < frequencies.size(); ++k) {
    SawOscillator left(frequencies[k] / detune, 0.13 * static_cast<double>(k));
    SawOscillator right(frequencies[k] * detune, 0.57 + 0.21 * static_cast<double>(k));
    double ll = 0.0;
    double lr = 0.0;
    for (int64_t i = 0; i < n; ++i) {
      const double l = left.Next();
      const double r = right.Next();
      ll += a * (0.7 * l + 0.3 * r - ll);
      lr += a * (0.7 * r + 0.3 * l - lr);
      // The attack ramps linearly over attack seconds. The max with 1 frame makes attack 0 silent
      // only at frame 0.
      const double env = std::min(1.0, static_cast<double>(i) / std::max(1.0, attack * kRate));
      b.samples[static_cast<size_t>(2 * i)] += static_cast<float>(gain * ll * env);
      b.samples[static_cast<size_t>(2 * i + 1)] += static_cast<float>(gain * lr * env);
    }
  }
  // The release is at most 80 ms (3528 frames) and at most a third of the note.
  Release(b, std::min<int64_t>(n / 3, FramesOf(0.08)));
  return b;
}

StereoBuffer MakeVoxNote(double frequency, double seconds) {
  const int64_t n = std::max<int64_t>(FramesOf(seconds), 64);
  StereoBuffer b(n);
  double phase = 0.0;
  // A vowel from a few harmonics weighted around two formants.
  const double formant1 = 700.0;
  const double formant2 = 1200.0;
  std::vector<double> weights;
  // Each harmonic gets a Gaussian bump near each formant plus a 0.15/h floor. For 220 Hz, harmonic
  // 3 at 660 Hz gets about 0.98 + 0.10 + 0.05 ≈ 1.13.
  for (int h = 1; h <= 8; ++h) {
    const double f = frequency * h;
    const double w = std::exp(-std::pow((f - formant1) / 300.0, 2)) +
                     0.6 * std::exp(-std::pow((f - formant2) / 400.0, 2)) + 0.15 / h;
    weights.push_back(w);
  }
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The vibrato is ±0.6% at 5.2 Hz, faded in over the first 0.3 s. Because phase accumulates and
    // harmonic h uses phase*h, every partial follows it.
    const double vibrato = 1.0 + 0.006 * std::sin(2.0 * kPi * 5.2 * t) * std::min(1.0, t / 0.3);
    phase += 2.0 * kPi * frequency * vibrato / kRate;
    double v = 0.0;
    for (size_t h = 0; h < weights.size(); ++h) v += weights[h] * std::sin(phase * static_cast<double>(h + 1));
    const double env = std::min(1.0, t / 0.04);
    const float s = static_cast<float>(0.25 * v * env);
    b.samples[static_cast<size_t>(2 * i)] = s;
    b.samples[static_cast<size_t>(2 * i + 1)] = s;
  }
  Release(b, std::min<int64_t>(n / 3, FramesOf(0.06)));
  return b;
}

StereoBuffer MakeRiser(double seconds, NoiseSource& noise) {
  const int64_t n = std::max<int64_t>(FramesOf(seconds), 64);
  StereoBuffer b(n);
  double lp = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    // x rises from 0 toward 1, and squaring it makes both the cutoff (300 to 6300 Hz) and the
    // level rise slowly at first and fast near the end.
    const double x = static_cast<double>(i) / static_cast<double>(n);
    lp += OnePole(300.0 + 6000.0 * x * x) * (noise.Next() - lp);
    const float v = static_cast<float>(0.5 * lp * x * x);
    b.samples[static_cast<size_t>(2 * i)] = v;
    b.samples[static_cast<size_t>(2 * i + 1)] = v;
  }
  Release(b, 256);
  return b;
}

StereoBuffer MakeBell(double frequency, double seconds) {
  const int64_t n = std::max<int64_t>(FramesOf(seconds), 64);
  StereoBuffer b(n);
  const double ratios[] = {1.0, 2.76, 5.40, 8.93};
  const double levels[] = {1.0, 0.5, 0.25, 0.12};
  const double decays[] = {0.9, 0.5, 0.25, 0.12};
  for (int k = 0; k < 4; ++k) {
    const double step = 2.0 * kPi * frequency * ratios[k] / kRate;
    // Each partial's time constant scales with seconds; for example, 0.9 × 2 s = 1.8 s for the
    // fundamental of a 2 s bell.
    const double env_step = std::exp(-1.0 / (decays[k] * seconds * kRate));
    double env = levels[k] * 0.3;
    for (int64_t i = 0; i < n; ++i) {
      const double v = std::sin(step * static_cast<double>(i)) * env;
      env *= env_step;
      b.samples[static_cast<size_t>(2 * i)] += static_cast<float>(v);
      b.samples[static_cast<size_t>(2 * i + 1)] += static_cast<float>(v * (k % 2 ? 0.8 : 1.0));
    }
  }
  Release(b, 256);
  return b;
}

StereoBuffer MakeSweep(double seconds, NoiseSource& noise) {
  const int64_t n = std::max<int64_t>(FramesOf(seconds), 64);
  StereoBuffer b(n);
  double lp = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / static_cast<double>(n);
    // shape is a half sine that is 0 at both ends and 1 mid-way, and it drives both the cutoff
    // (400 to 8400 Hz) and the level.
    const double shape = std::sin(kPi * x);
    lp += OnePole(400.0 + 8000.0 * shape) * (noise.Next() - lp);
    const double pan = x;  // moves from left to right
    b.samples[static_cast<size_t>(2 * i)] = static_cast<float>(0.6 * lp * shape * (1.0 - pan));
    b.samples[static_cast<size_t>(2 * i + 1)] = static_cast<float>(0.6 * lp * shape * pan);
  }
  return b;
}

}  // namespace demo
