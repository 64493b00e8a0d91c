#include "platform/audio/sample_convert.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace audio_engine {

namespace {

// One: clamped before the rounding (the same result as after it), so that no
// value is out of the integer range; a NaN fails the first test and becomes
// -32768, as in the vector loop.
inline std::int16_t One(float x) {
  float v = x * 32768.0f;
  v = v >= -32768.0f ? v : -32768.0f;
  v = v <= 32767.0f ? v : 32767.0f;
  return std::int16_t(std::nearbyint(v));
}

}  // namespace

void FloatToInt16(const float* x, std::int16_t* out, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Eight at a time: the conversion rounds by the current rounding mode, as
  // nearbyint does, and the pack saturates. The clamp comes first so that a
  // value beyond the 32-bit range cannot wrap; the order of max and min
  // matches the scalar clamp (a NaN becomes -32768 in both).
  const __m128 scale = _mm_set1_ps(32768.0f), lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
  for (; i + 8 <= count; i += 8) {
    const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(x + i), scale), lo), hi);
    const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(x + i + 4), scale), lo), hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b)));
  }
#endif
  for (; i < count; ++i) out[i] = One(x[i]);
}

void Int16ToFloat(const std::int16_t* v, float* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = float(v[i]) * (1.0f / 32768.0f);
}

}  // namespace audio_engine
