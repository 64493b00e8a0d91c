// Tempo detection on decoded audio: an onset-strength envelope, the beat
// period from its autocorrelation, refined by a straight-line fit over the
// beat times of the whole range.
#pragma once

#include <cstddef>

namespace audio_engine {

// DetectBpm: the tempo of `frames` mono samples at `rate` Hz, searched
// between `min_bpm` and `max_bpm` (0 < min_bpm < max_bpm). Returns 0 when
// the audio holds no steady beat (silence, noise, too few beats to fit).
// Pure: no engine state.
double DetectBpm(const float* mono, std::size_t frames, int rate, double min_bpm, double max_bpm);

}  // namespace audio_engine
