/*
 * Mixes, measures and scales the interleaved samples in place, with no clipping, so values may
 * leave [-1, 1].
 */
#include "tools/demo_collection/stereo_buffer.h"

#include <algorithm>
#include <cmath>

namespace demo {

void StereoBuffer::Mix(const StereoBuffer& sound, int64_t at, float gain) {
  // The overlap is clipped at both ends. For a 100-frame buffer and a 30-frame sound, at=-5 gives
  // first=5, last=30, and at=90 gives first=0, last=10.
  const int64_t first = std::max<int64_t>(0, -at);
  const int64_t last = std::min(sound.Frames(), Frames() - at);  // exclusive
  if (last <= first) return;
  float* out = samples.data() + 2 * (at + first);
  const float* in = sound.samples.data() + 2 * first;
  const int64_t count = 2 * (last - first);
  for (int64_t i = 0; i < count; ++i) out[i] += gain * in[i];
}

float StereoBuffer::Peak() const {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

void StereoBuffer::Scale(float factor) {
  for (float& s : samples) s *= factor;
}

}  // namespace demo
