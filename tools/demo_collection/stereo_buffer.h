// Interleaved stereo audio in memory, 32-bit float, at 44.1 kHz.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace demo {

struct StereoBuffer {
  std::vector<float> samples;  // L R L R ...; size is 2 x Frames()

  explicit StereoBuffer(int64_t frames = 0) : samples(static_cast<size_t>(2 * frames), 0.0f) {}
  int64_t Frames() const { return static_cast<int64_t>(samples.size() / 2); }

  // Mix: adds `sound` (another stereo buffer) scaled by `gain` from frame
  // `at` on; the part that falls outside this buffer is dropped.
  void Mix(const StereoBuffer& sound, int64_t at, float gain);

  // Peak: the largest absolute sample value.
  float Peak() const;

  // Scale: multiplies every sample by `factor`.
  void Scale(float factor);
};

}  // namespace demo
