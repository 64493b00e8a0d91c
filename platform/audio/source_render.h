// A stream as a source of frames on an output timeline: its window of decoded
// frames, seeking, and resampling from its playback rate to the timeline's
// rate with an exact fractional position.
//
// Decoding never runs under the engine lock: a renderer first fills the
// window (DecodeAhead, which lets the lock go while the decoder works), then
// renders from it with the lock held throughout.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/channel.h"
#include "platform/audio/engine_state.h"

namespace audio_engine {

// Fraction units per output frame: positions advance by (rate x kPhaseScale)
// units for each frame at a playback rate of `rate` Hz, and a whole source
// frame is (output rate x kPhaseScale) units. Integer rates are exact.
constexpr std::int64_t kPhaseScale = 256;

// SeekSource: the next frame consumed is `frame` (0 <= frame <= length);
// a sync at `frame` runs again when it is consumed. The decoder itself moves
// when the window is filled next.
void SeekSource(Stream& s, std::int64_t frame);

// SourceStep: fraction units the stream advances per output frame of `m`.
std::int64_t SourceStep(const Stream& s, const Mixer& m);

// FramesUntil: output frames of `m` before the first frame that consumes
// source frame `target` (> s.pos), at the current step; for a target more than
// 2^30 frames ahead, the frames before the one 2^30 ahead (still more than
// any block).
std::int64_t FramesUntil(const Stream& s, const Mixer& m, std::int64_t target);

// LastFrameRead: the last source frame that rendering `frames` output frames
// of the stream reads (the resampler's kernel reaches two frames ahead).
std::int64_t LastFrameRead(const Stream& s, const Mixer& m, std::int64_t frames);

// NeedsDecoding: the window lacks decodable frames up to `last` (frames past
// the file's end, or past where its decoder gave out, are silence and need
// none). Engine lock held.
bool NeedsDecoding(const Stream& s, std::int64_t last);

// DecodeAhead: decodes into the window until it holds every frame up to
// `last`. The engine lock `lk` is released while the decoder runs and held
// again on return; whatever another thread did meanwhile (a seek, a free)
// wins over the frames decoded, so the caller looks at the stream afresh.
void DecodeAhead(const std::shared_ptr<Stream>& s, std::int64_t last, EngineLock& lk);

// RenderSource: `frames` output frames of the stream at `m`'s rate into `out`
// (stereo float, overwritten), advancing its position. A rate equal to the
// output rate from a whole-frame position copies the source bit for bit;
// other rates interpolate with a 4-point cubic (Catmull-Rom) kernel. Frames
// beyond the end of the file are silence. Engine lock held, and nothing left
// to decode up to LastFrameRead(s, m, frames).
void RenderSource(Stream& s, const Mixer& m, float* out, std::int64_t frames);

// ReadSource16: up to `frames` frames of the stream at its own rate, from a
// whole-frame position, as 16-bit samples: FloatToInt16 of the frames
// RenderSource would give, taken straight from a decoder that makes 16-bit
// data itself. Advances the position as RenderSource does and keeps the last
// frame for a later resampled render. Returns the frames written, fewer only
// at the stream's length. Called with the engine lock `lk`, which is released
// while the decoder runs; a seek made meanwhile keeps its position, and the
// frames read are those from before it.
std::int64_t ReadSource16(const std::shared_ptr<Stream>& s, std::int16_t* out, std::int64_t frames, EngineLock& lk);

}  // namespace audio_engine
