// A stream as a source of frames on an output timeline: its window of decoded
// frames, seeking, and resampling from its playback rate to the timeline's
// rate with an exact fractional position.
#pragma once

#include <cstdint>

#include "platform/audio/channel.h"

namespace audio_engine {

// Fraction units per output frame: positions advance by (rate x kPhaseScale)
// units for each frame at a playback rate of `rate` Hz, and a whole source
// frame is (output rate x kPhaseScale) units. Integer rates are exact.
constexpr std::int64_t kPhaseScale = 256;

// SeekSource: the next frame consumed is `frame` (0 <= frame <= length);
// a sync at `frame` runs again when it is consumed.
void SeekSource(Stream& s, std::int64_t frame);

// SourceStep: fraction units the stream advances per output frame of `m`.
std::int64_t SourceStep(const Stream& s, const Mixer& m);

// FramesUntil: output frames of `m` before the first frame that consumes
// source frame `target` (> s.pos), at the current step.
std::int64_t FramesUntil(const Stream& s, const Mixer& m, std::int64_t target);

// RenderSource: `frames` output frames of the stream at `m`'s rate into `out`
// (stereo float, overwritten), advancing its position. A rate equal to the
// output rate from a whole-frame position copies the source bit for bit;
// other rates interpolate with a 4-point cubic (Catmull-Rom) kernel. Frames
// beyond the end of the file are silence.
void RenderSource(Stream& s, const Mixer& m, float* out, std::int64_t frames);

// ReadSource16: up to `frames` frames of the stream at its own rate, from a
// whole-frame position, as 16-bit samples: FloatToInt16 of the frames
// RenderSource would give, taken straight from a decoder that makes 16-bit
// data itself. Advances the position as RenderSource does and keeps the last
// frame for a later resampled render. Returns the frames written, fewer only
// at the stream's length.
std::int64_t ReadSource16(Stream& s, std::int16_t* out, std::int64_t frames);

}  // namespace audio_engine
