// Effects on a channel's stereo float frames: the high-pass biquad and the
// dynamic gain control. An effect keeps its state from block to block, so its
// output does not depend on how the frames are split into blocks.
#pragma once

#include <cstdint>

#include "platform/audio/audio_api.h"

namespace audio_engine {

struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1[2]{}, x2[2]{}, y1[2]{}, y2[2]{};
};

struct GainControl {
  float gain = 1.0f;
  float peak = 0.0f;             // peak level of the input, decaying slowly
  std::int64_t hold_left = 0;    // frames after a gain reduction before the gain may rise
  std::int64_t rise_count = 0;   // frames since the last rising step
};

struct Effect {
  HFX handle = 0;
  DWORD type = 0;
  int priority = 0;
  std::uint64_t order = 0;  // setting order: equal priorities run in it
  BASS_BFX_BQF bqf{BASS_BFX_BQF_HIGHPASS, 200.0f, 0.0f, 0.0f, 0.707f, 0.0f, BASS_BFX_CHANALL};
  BASS_BFX_DAMP damp{0.92f, 0.02f, 0.01f, -1.0f, 0.5f, BASS_BFX_CHANALL};
  Biquad biquad;
  GainControl gc;
  int rate = kAudioPlaybackRate;  // rate of the frames the effect sees
  bool configured = false;
};

// EffectTypeKnown: the engine implements effects of `type`.
bool EffectTypeKnown(DWORD type);

// ConfigureEffect: (re)computes the effect's coefficients for its parameters
// and `rate`, keeping its running state.
void ConfigureEffect(Effect& fx, int rate);

// ValidParameters: the parameter block is usable for the effect's type
// (high-pass only, a positive cutoff below half the rate is checked at use).
bool ValidParameters(DWORD type, const void* params);

// ProcessEffect: applies the effect in place to `frames` stereo frames.
void ProcessEffect(Effect& fx, float* data, std::int64_t frames);

}  // namespace audio_engine
