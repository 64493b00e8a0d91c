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
  // The slide's length as asked (ms) and the frames per second `total` was
  // counted in; Retime recounts a slide for another timeline. 0 = unknown.
  std::int64_t slide_ms = 0;
  std::int64_t timeline = 0;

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

  // Retime: a running slide counted at `timeline` frames per second goes on
  // at `rate` (the stream enters a mixer of another rate). Not yet started,
  // it is counted again from its length in ms; half done, its remaining
  // frames are scaled and it continues linearly from the current value.
  void Retime(std::int64_t rate) {
    if (!Sliding() || timeline <= 0 || rate <= 0 || rate == timeline) {
      timeline = rate;
      return;
    }
    std::int64_t frames = 0;
    if (done == 0 && slide_ms > 0) {
      frames = slide_ms * rate / 1000;
    } else {
      frames = (total - done) * rate / timeline;
      from = value;
    }
    timeline = rate;
    if (frames <= 0) {
      Set(target);
      return;
    }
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
