/*
 * Implements the high-pass biquad and the peak-following gain control, both working in place on
 * interleaved stereo float frames (left at even indices, right at odd). ConfigureEffect fixes the
 * rate and, for the biquad, computes normalised coefficients. ProcessEffect picks the per-frame
 * loop by type. Each loop reads its running state from the Effect and writes it back, so the next
 * block carries on where this one stopped. Both loops use the lChannel bit mask to choose which
 * sides they touch.
 */
#include "platform/audio/effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/os/saturated_int.h"

namespace audio_engine {

namespace {

// Channels: bit 0 left, bit 1 right; -1 (or any value with both bits) is both.
bool AppliesTo(int lChannel, int ch) { return lChannel == BASS_BFX_CHANALL || (lChannel & (1 << ch)) != 0; }

// ConfigureHighPass: high-pass coefficients after the audio-EQ cookbook.
void ConfigureHighPass(Effect& fx) {
  Biquad& q = fx.biquad;
  double nyquist = fx.rate / 2.0;
  // The cutoff is clamped to between 1 Hz and 0.99 of Nyquist, so w0 stays inside (0, pi) and sw
  // is positive for the bandwidth formula; at 44100 Hz a 30000 Hz request becomes 21829.5 Hz.
  double f0 = std::clamp(double(fx.bqf.fCenter), 1.0, nyquist * 0.99);
  double w0 = 2.0 * std::numbers::pi * f0 / fx.rate;
  double cw = std::cos(w0), sw = std::sin(w0);
  double alpha;
  // A positive Q wins over bandwidth; with both zero the filter falls back to the Butterworth Q.
  if (fx.bqf.fQ > 0)
    alpha = sw / (2.0 * fx.bqf.fQ);
  else if (fx.bqf.fBandwidth > 0)
    alpha = sw * std::sinh(std::log(2.0) / 2.0 * fx.bqf.fBandwidth * w0 / sw);
  else
    alpha = sw / std::numbers::sqrt2;  // Q = 1/sqrt(2)
  // Every coefficient is divided by a0, so the loop in ProcessHighPass can use the difference
  // equation with a0 taken as 1.
  double a0 = 1.0 + alpha;
  q.b0 = (1.0 + cw) / 2.0 / a0;
  q.b1 = -(1.0 + cw) / a0;
  q.b2 = (1.0 + cw) / 2.0 / a0;
  q.a1 = -2.0 * cw / a0;
  q.a2 = (1.0 - alpha) / a0;
}

void ProcessHighPass(Effect& fx, float* data, std::int64_t frames) {
  Biquad& q = fx.biquad;
  for (int ch = 0; ch < 2; ++ch) {
    if (!AppliesTo(fx.bqf.lChannel, ch)) continue;
    // The filter memory is copied into locals for the loop and stored back after it, so the next
    // block resumes from the last two inputs and outputs.
    double x1 = q.x1[ch], x2 = q.x2[ch], y1 = q.y1[ch], y2 = q.y2[ch];
    for (std::int64_t i = 0; i < frames; ++i) {
      double x = data[2 * i + ch];
      double y = q.b0 * x + q.b1 * x1 + q.b2 * x2 - q.a1 * y1 - q.a2 * y2;
      x2 = x1;
      x1 = x;
      // Denormal values would only slow the filter down; they are inaudible.
      // Flushed at every frame, so the output never depends on block sizes.
      if (std::fabs(y) < 1e-30) y = 0;
      y2 = y1;
      y1 = y;
      data[2 * i + ch] = float(y);
    }
    q.x1[ch] = x1;
    q.x2[ch] = x2;
    q.y1[ch] = y1;
    q.y2[ch] = y2;
  }
}

// ProcessGainControl: see BASS_BFX_DAMP in audio_api.h for the contract.
void ProcessGainControl(Effect& fx, float* data, std::int64_t frames) {
  GainControl& g = fx.gc;
  const BASS_BFX_DAMP& p = fx.damp;
  // The hold time in frames is fDelay seconds times the rate, saturated and floored at 0; for
  // example 0.5 s at 44100 Hz gives 22050 frames.
  const std::int64_t hold = std::max<std::int64_t>(0, os::SaturatedInt64(double(p.fDelay) * fx.rate));
  const std::int64_t rise_period = std::max(1, fx.rate / 100);  // 10 ms
  const float release = 0.9999f;
  const bool left = AppliesTo(p.lChannel, 0), right = AppliesTo(p.lChannel, 1);
  for (std::int64_t i = 0; i < frames; ++i) {
    float level = 0;
    if (left) level = std::fabs(data[2 * i]);
    if (right) level = std::max(level, std::fabs(data[2 * i + 1]));
    // The peak rises at once to a louder frame but falls only by the factor 0.9999 per frame; if
    // no side is selected, level stays 0.
    g.peak = std::max(level, g.peak * release);
    // The gain is cut immediately so that peak times gain equals fTarget (target 0.92 and peak
    // 1.84 give 0.5), and the hold restarts.
    if (g.peak * g.gain > p.fTarget) {
      g.gain = p.fTarget / g.peak;
      g.hold_left = hold;
      g.rise_count = 0;
    } else if (g.hold_left > 0) {
      --g.hold_left;
    } else if (g.peak > p.fQuiet && ++g.rise_count >= rise_period) {
      g.rise_count = 0;
      float wanted = p.fTarget / g.peak;
      if (wanted > g.gain) g.gain += (wanted - g.gain) * std::clamp(p.fRate, 0.0f, 1.0f);
    }
    if (left) data[2 * i] *= g.gain;
    if (right) data[2 * i + 1] *= g.gain;
  }
}

}  // namespace

bool EffectTypeKnown(DWORD type) { return type == BASS_FX_BFX_BQF || type == BASS_FX_BFX_DAMP; }

// A null block is rejected. NaN values fail every comparison. For the biquad only the high-pass
// filter type passes.
bool ValidParameters(DWORD type, const void* params) {
  if (!params) return false;
  if (type == BASS_FX_BFX_BQF) {
    const auto* b = static_cast<const BASS_BFX_BQF*>(params);
    return b->lFilter == BASS_BFX_BQF_HIGHPASS && b->fCenter > 0 && std::isfinite(b->fCenter) && b->fQ >= 0 &&
           b->fBandwidth >= 0;
  }
  if (type == BASS_FX_BFX_DAMP) {
    const auto* d = static_cast<const BASS_BFX_DAMP*>(params);
    return d->fTarget > 0 && d->fQuiet >= 0 && d->fRate >= 0 && d->fDelay >= 0 && std::isfinite(d->fTarget);
  }
  return false;
}

void ConfigureEffect(Effect& fx, int rate) {
  // A non-positive rate falls back to the playback rate. Only the biquad has coefficients; the
  // gain control reads its parameters on every block.
  fx.rate = rate > 0 ? rate : kAudioPlaybackRate;
  if (fx.type == BASS_FX_BFX_BQF) ConfigureHighPass(fx);
  fx.configured = true;
}

void ProcessEffect(Effect& fx, float* data, std::int64_t frames) {
  // An unknown type leaves the data untouched.
  if (fx.type == BASS_FX_BFX_BQF)
    ProcessHighPass(fx, data, frames);
  else if (fx.type == BASS_FX_BFX_DAMP)
    ProcessGainControl(fx, data, frames);
}

}  // namespace audio_engine
