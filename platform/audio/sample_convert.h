// Float samples to 16-bit: the one rounding the engine uses wherever it hands
// out 16-bit data (decoding channels, encoders), so the same frame is the same
// number whichever way it leaves.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audio_engine {

// FloatToInt16: out[i] = x[i] x 32768 rounded to the nearest integer (a half to
// the even neighbour) and clamped to -32768..32767, for `count` samples.
void FloatToInt16(const float* x, std::int16_t* out, std::size_t count);

// Int16ToFloat: the exact inverse on the 16-bit grid, out[i] = v[i] / 32768.
void Int16ToFloat(const std::int16_t* v, float* out, std::size_t count);

}  // namespace audio_engine
