// An attribute value (volume, rate) with its optional linear slide. A slide is
// counted in frames of the timeline the attribute is applied on (the output of
// the mixer the channel plays through), so playback and rendering agree.
#pragma once

#include <cstdint>

namespace audio_engine {

struct Attribute {
  float value = 1.0f;
  float from = 1.0f;
  float target = 1.0f;
  std::int64_t total = 0;  // frames of the running slide; 0 = not sliding
  std::int64_t done = 0;   // frames of it already applied

  bool Sliding() const { return total > 0; }

  // Set: the value at once; a running slide ends where it stands.
  void Set(float v) {
    value = v;
    total = done = 0;
  }

  // Slide: from the current value to `to` over `frames` frames; with 0 frames
  // the value is set at once.
  void Slide(float to, std::int64_t frames) {
    if (frames <= 0) {
      Set(to);
      return;
    }
    from = value;
    target = to;
    total = frames;
    done = 0;
  }

  // Step: the value for the next frame; after `total` steps the value is
  // exactly the target and the slide has ended.
  float Step() {
    if (total > 0) {
      ++done;
      if (done >= total) {
        value = target;
        total = done = 0;
      } else {
        value = from + (target - from) * float(double(done) / double(total));
      }
    }
    return value;
  }
};

}  // namespace audio_engine
