// The column computation reads each frame once and works on both channels together:
// integer minimum and maximum, 64-bit integer sums and sums of squares (exact, so the
// same as double sums for any column a file can give), one scaling per column.
#include "waveview/wave_columns.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ORVELLO_WAVE_AVX2 1
#endif

#include "platform/gui/gui.h"
#include "waveview/wave_view_state.h"

namespace {

// Scaled: the high 16 bits of v x 2s, saturated to a signed byte.
std::int8_t Scaled(std::int32_t v, std::int32_t twiceScale) {
  const std::int32_t product = (v * twiceScale) >> 16;  // arithmetic shift: floor
  return static_cast<std::int8_t>(std::clamp(product, -128, 127));
}

std::int32_t Saturate16(double v) { return static_cast<std::int32_t>(std::clamp(v, -32768.0, 32767.0)); }

// Short: a running level (always within 16 bits) as a packed lane.
short Short(std::int32_t v) { return static_cast<short>(v); }

#ifdef ORVELLO_WAVE_AVX2
// HasAvx2: whether this processor runs the eight-frame loop.
bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

#endif

// The widest loop allowed: this file's part of the editors' shared state.
std::atomic<WaveSimd>& SimdLimit = SharedEditor.waveSimdLimit;

// WidestOnThisProcessor: the widest loop this build and processor run.
WaveSimd WidestOnThisProcessor() {
#ifdef ORVELLO_WAVE_AVX2
  if (HasAvx2()) return WaveSimd::kAvx2;
#endif
#ifdef __SSE2__
  return WaveSimd::kSse2;
#else
  return WaveSimd::kScalar;
#endif
}

#ifdef ORVELLO_WAVE_AVX2
// Pair: a running level of each channel as one L R lane pair.
int PairOf(std::int32_t l, std::int32_t r) {
  return static_cast<int>(static_cast<std::uint16_t>(l) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(r)) << 16));
}
#endif

}  // namespace

void LimitWaveSimd(WaveSimd widest) { SimdLimit.store(widest, std::memory_order_relaxed); }

WaveSimd WaveSimdInUse() { return std::min(SimdLimit.load(std::memory_order_relaxed), WidestOnThisProcessor()); }

std::int64_t ColumnCountFor(std::int64_t frames, std::int64_t framesPerColumn) {
  return frames / framesPerColumn + 1;
}

namespace {

// Accumulator: one column's running minimum, maximum, sums and sums of squares.
struct Accumulator {
  std::int32_t minL, maxL, minR, maxR;
  std::int64_t sumL = 0, sumR = 0, sqL = 0, sqR = 0;

  Accumulator(std::int32_t l, std::int32_t r) : minL(l), maxL(l), minR(r), maxR(r) {}

  // AddFrames: n interleaved frames. Eight frames at a time with AVX2 where the
  // processor has it, four with SSE2: packed 16-bit minimum and maximum, pairwise sums
  // and sums of squares (each square sum of two frames fits 32 bits unsigned and is
  // widened to 64 at once), then the frames left.
  void AddFrames(const std::int16_t* p, std::int64_t n) {
    std::int64_t i = 0;
    [[maybe_unused]] const WaveSimd simd = WaveSimdInUse();
#ifdef ORVELLO_WAVE_AVX2
    if (n >= 8 && simd == WaveSimd::kAvx2) i = AddFramesAvx2(p, n);
#endif
#ifdef __SSE2__
    if (n - i >= 4 && simd != WaveSimd::kScalar) {
      __m128i vmin = _mm_setr_epi16(Short(minL), Short(minR), Short(minL), Short(minR), Short(minL), Short(minR),
                                    Short(minL), Short(minR));
      __m128i vmax = _mm_setr_epi16(Short(maxL), Short(maxR), Short(maxL), Short(maxR), Short(maxL), Short(maxR),
                                    Short(maxL), Short(maxR));
      const __m128i ones = _mm_set1_epi16(1), zero = _mm_setzero_si128();
      __m128i sum32 = zero, sq64 = zero;
      int pending = 0;
      auto flush = [&] {
        alignas(16) std::int32_t s32[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(s32), sum32);
        sumL += std::int64_t{s32[0]} + s32[2];
        sumR += std::int64_t{s32[1]} + s32[3];
        sum32 = zero;
        pending = 0;
      };
      for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i));
        vmin = _mm_min_epi16(vmin, v);
        vmax = _mm_max_epi16(vmax, v);
        // (L0 R0 L1 R1 | L2 R2 L3 R3) -> (L0 L1 R0 R1 | L2 L3 R2 R3): madd pairs one channel.
        const __m128i pairs = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
        sum32 = _mm_add_epi32(sum32, _mm_madd_epi16(pairs, ones));
        const __m128i sq = _mm_madd_epi16(pairs, pairs);  // L01 R01 L23 R23, unsigned
        sq64 = _mm_add_epi64(sq64, _mm_unpacklo_epi32(sq, zero));
        sq64 = _mm_add_epi64(sq64, _mm_unpackhi_epi32(sq, zero));
        if (++pending == 8192) flush();
      }
      flush();
      alignas(16) std::int16_t mn[8], mx[8];
      alignas(16) std::int64_t q[2];
      _mm_store_si128(reinterpret_cast<__m128i*>(mn), vmin);
      _mm_store_si128(reinterpret_cast<__m128i*>(mx), vmax);
      _mm_store_si128(reinterpret_cast<__m128i*>(q), sq64);
      FoldLanes(mn, mx, 8);
      sqL += q[0];
      sqR += q[1];
    }
#endif
    std::int32_t mnL = minL, mxL = maxL, mnR = minR, mxR = maxR;
    std::int64_t sL = 0, sR = 0, qL = 0, qR = 0;
    for (const std::int16_t* f = p + 2 * i; i < n; ++i, f += 2) {
      const std::int32_t l = f[0], r = f[1];
      mnL = std::min(mnL, l);
      mxL = std::max(mxL, l);
      mnR = std::min(mnR, r);
      mxR = std::max(mxR, r);
      sL += l;
      sR += r;
      qL += l * l;
      qR += r * r;
    }
    minL = mnL, maxL = mxL, minR = mnR, maxR = mxR;
    sumL += sL, sumR += sR, sqL += qL, sqR += qR;
  }

#ifdef ORVELLO_WAVE_AVX2
  // AddFramesAvx2: the frames of whole groups of eight, as the SSE2 loop takes four
  // (the lanes of each 128-bit half as there); returns how many it took.
  __attribute__((target("avx2"))) std::int64_t AddFramesAvx2(const std::int16_t* p, std::int64_t n) {
    __m256i vmin = _mm256_set1_epi32(PairOf(minL, minR));
    __m256i vmax = _mm256_set1_epi32(PairOf(maxL, maxR));
    const __m256i ones = _mm256_set1_epi16(1), zero = _mm256_setzero_si256();
    __m256i sq64 = zero;
    std::int64_t i = 0;
    // The 32-bit pair sums are added up 8192 groups at a time, before they could overflow.
    while (i + 8 <= n) {
      __m256i sum32 = zero;
      const std::int64_t end = std::min(n, i + 8 * 8192);
      for (; i + 8 <= end; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * i));
        vmin = _mm256_min_epi16(vmin, v);
        vmax = _mm256_max_epi16(vmax, v);
        const __m256i pairs =
            _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
        sum32 = _mm256_add_epi32(sum32, _mm256_madd_epi16(pairs, ones));
        const __m256i sq = _mm256_madd_epi16(pairs, pairs);  // L R L R per half, unsigned
        sq64 = _mm256_add_epi64(sq64, _mm256_unpacklo_epi32(sq, zero));
        sq64 = _mm256_add_epi64(sq64, _mm256_unpackhi_epi32(sq, zero));
      }
      alignas(32) std::int32_t s32[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(s32), sum32);
      sumL += std::int64_t{s32[0]} + s32[2] + s32[4] + s32[6];
      sumR += std::int64_t{s32[1]} + s32[3] + s32[5] + s32[7];
    }
    alignas(32) std::int16_t mn[16], mx[16];
    alignas(32) std::int64_t q[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(mn), vmin);
    _mm256_store_si256(reinterpret_cast<__m256i*>(mx), vmax);
    _mm256_store_si256(reinterpret_cast<__m256i*>(q), sq64);
    FoldLanes(mn, mx, 16);
    sqL += q[0] + q[2];
    sqR += q[1] + q[3];
    return i;
  }
#endif

  // FoldLanes: the packed minima and maxima of a vector loop, `lanes` lanes of L R
  // pairs, into the running levels.
  void FoldLanes(const std::int16_t* mn, const std::int16_t* mx, int lanes) {
    for (int k = 0; k < lanes; k += 2) {
      minL = std::min<std::int32_t>(minL, mn[k]);
      minR = std::min<std::int32_t>(minR, mn[k + 1]);
      maxL = std::max<std::int32_t>(maxL, mx[k]);
      maxR = std::max<std::int32_t>(maxR, mx[k + 1]);
    }
  }

  void AddBlock(const WaveBlock& b) {
    minL = std::min<std::int32_t>(minL, b.minL);
    maxL = std::max<std::int32_t>(maxL, b.maxL);
    minR = std::min<std::int32_t>(minR, b.minR);
    maxR = std::max<std::int32_t>(maxR, b.maxR);
    sumL += b.sumL, sumR += b.sumR, sqL += b.sqL, sqR += b.sqR;
  }

  WaveColumn Finish(std::int64_t n, std::int32_t twiceScale) const {
    const double dn = static_cast<double>(n);
    const std::int32_t meanL = Saturate16(std::nearbyint(static_cast<double>(sumL) / dn));
    const std::int32_t meanR = Saturate16(std::nearbyint(static_cast<double>(sumR) / dn));
    const std::int32_t rmsL = Saturate16(std::nearbyint(std::sqrt(static_cast<double>(sqL) / dn)));
    const std::int32_t rmsR = Saturate16(std::nearbyint(std::sqrt(static_cast<double>(sqR) / dn)));
    return WaveColumn{Scaled(minL, twiceScale),  Scaled(minR, twiceScale),  Scaled(maxL, twiceScale),
                      Scaled(maxR, twiceScale),  Scaled(meanL, twiceScale), Scaled(meanR, twiceScale),
                      Scaled(rmsL, twiceScale),  Scaled(rmsR, twiceScale)};
  }
};

std::int32_t TwiceScale(std::int64_t scale) {
  return static_cast<std::int32_t>(2 * std::clamp<std::int64_t>(scale, 0, kMaxWaveScale));
}

}  // namespace

std::int64_t ComputeColumnValues(std::span<WaveColumn> columns, std::int64_t framesPerColumn,
                                 const std::int16_t* samples, std::int64_t frames, std::int64_t scale) {
  if (columns.empty() || samples == nullptr || framesPerColumn <= 0 || frames <= 0) return 0;
  const std::int32_t twiceScale = TwiceScale(scale);
  std::int32_t lastL = 0, lastR = 0;  // the running frame
  std::int64_t remaining = frames;
  std::int64_t filled = 0;
  const std::int16_t* p = samples;
  while (remaining > 0 && filled < static_cast<std::int64_t>(columns.size())) {
    const std::int64_t n = std::min(framesPerColumn, remaining);
    Accumulator acc(lastL, lastR);
    acc.AddFrames(p, n);
    p += 2 * n;
    lastL = p[-2];
    lastR = p[-1];
    columns[static_cast<std::size_t>(filled++)] = acc.Finish(n, twiceScale);
    remaining -= framesPerColumn;
  }
  return filled;
}

std::vector<WaveBlock> BuildWaveBlocks(const std::int16_t* samples, std::int64_t frames) {
  std::vector<WaveBlock> blocks(static_cast<std::size_t>(std::max<std::int64_t>(0, frames / kWaveBlockFrames)));
  const std::int16_t* p = samples;
  for (WaveBlock& b : blocks) {
    Accumulator acc(p[0], p[1]);
    acc.AddFrames(p, kWaveBlockFrames);
    p += 2 * kWaveBlockFrames;
    b = WaveBlock{static_cast<std::int16_t>(acc.minL), static_cast<std::int16_t>(acc.minR),
                  static_cast<std::int16_t>(acc.maxL), static_cast<std::int16_t>(acc.maxR),
                  acc.sumL, acc.sumR, acc.sqL, acc.sqR};
  }
  return blocks;
}

std::int64_t ComputeColumnValuesFrom(std::span<WaveColumn> columns, std::int64_t framesPerColumn,
                                     const std::int16_t* file, std::span<const WaveBlock> blocks,
                                     std::int64_t first, std::int64_t frames, std::int64_t scale) {
  if (columns.empty() || file == nullptr || framesPerColumn <= 0 || frames <= 0 || first < 0) return 0;
  const std::int32_t twiceScale = TwiceScale(scale);
  const std::int64_t blockCount = static_cast<std::int64_t>(blocks.size());
  std::int32_t lastL = 0, lastR = 0;
  std::int64_t start = first, remaining = frames, filled = 0;
  while (remaining > 0 && filled < static_cast<std::int64_t>(columns.size())) {
    const std::int64_t n = std::min(framesPerColumn, remaining);
    const std::int64_t end = start + n;
    Accumulator acc(lastL, lastR);
    // Frames up to the first block boundary, whole blocks, then the frames after them.
    std::int64_t at = start;
    std::int64_t block = (at + kWaveBlockFrames - 1) / kWaveBlockFrames;
    if ((block + 1) * kWaveBlockFrames <= end && block < blockCount) {
      acc.AddFrames(file + 2 * at, block * kWaveBlockFrames - at);
      for (; (block + 1) * kWaveBlockFrames <= end && block < blockCount; ++block)
        acc.AddBlock(blocks[static_cast<std::size_t>(block)]);
      at = block * kWaveBlockFrames;
    }
    acc.AddFrames(file + 2 * at, end - at);
    lastL = file[2 * end - 2];
    lastR = file[2 * end - 1];
    columns[static_cast<std::size_t>(filled++)] = acc.Finish(n, twiceScale);
    start = end;
    remaining -= framesPerColumn;
  }
  return filled;
}

std::int64_t ComputeWaveColumns(std::span<WaveColumn> columns, std::int64_t framesPerColumn,
                                const std::int16_t* samples, std::int64_t frames) {
  if (WaveHost.scaleTrackBar >= 0) gui::SetGadgetState(WaveHost.scaleTrackBar, WaveView.scale);
  return ComputeColumnValues(columns, framesPerColumn, samples, frames, WaveView.scale);
}
