// Column values: silence, saturation at the scale's cap, the column count of a long
// view, the connection to the frame before, and the default scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "waveview/wave_columns.h"
#include "waveview/default_wave_scale.h"

namespace {

std::vector<std::int16_t> Frames(std::int64_t n, std::int16_t l, std::int16_t r) {
  std::vector<std::int16_t> v(static_cast<size_t>(2 * n));
  for (std::int64_t i = 0; i < n; ++i) {
    v[static_cast<size_t>(2 * i)] = l;
    v[static_cast<size_t>(2 * i + 1)] = r;
  }
  return v;
}

// Square: alternating full-scale halves of `half` frames, starting high.
std::vector<std::int16_t> Square(std::int64_t frames, std::int64_t half) {
  std::vector<std::int16_t> v(static_cast<size_t>(2 * frames));
  for (std::int64_t i = 0; i < frames; ++i) {
    const std::int16_t s = (i / half) % 2 == 0 ? 32767 : -32768;
    v[static_cast<size_t>(2 * i)] = s;
    v[static_cast<size_t>(2 * i + 1)] = s;
  }
  return v;
}

TEST(WaveColumns, SilenceGivesEightZeroBytes) {
  const auto samples = Frames(1000, 0, 0);
  std::vector<WaveColumn> cols(static_cast<size_t>(ColumnCountFor(1000, 100)));
  ASSERT_EQ(ComputeColumnValues(cols, 100, samples.data(), 1000, 66), 10);
  for (const WaveColumn& c : std::vector<WaveColumn>(cols.begin(), cols.begin() + 10)) {
    const std::int8_t* b = &c.minL;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b[i], 0) << "byte " << i;
  }
}

TEST(WaveColumns, FullScaleSquareSaturatesAtTheCapOnly) {
  // Each column of 100 frames holds 50 high and 50 low frames.
  const auto samples = Square(1000, 50);
  struct Case {
    std::int64_t scale;
    int min, max, rms;
  };
  for (const Case& c : {Case{175, -128, 127, 127}, Case{500, -128, 127, 127}, Case{64, -64, 63, 63}}) {
    SCOPED_TRACE(c.scale);
    std::vector<WaveColumn> cols(static_cast<size_t>(ColumnCountFor(1000, 100)));
    ASSERT_EQ(ComputeColumnValues(cols, 100, samples.data(), 1000, c.scale), 10);
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(cols[i].minL, c.min);
      EXPECT_EQ(cols[i].maxR, c.max);
      EXPECT_EQ(cols[i].rmsL, c.rms);
      EXPECT_EQ(cols[i].rmsR, c.rms);
      EXPECT_EQ(cols[i].meanL, 0);  // the mean -0.5 rounds to the even 0
    }
  }
}

TEST(WaveColumns, MeanRoundsHalfToEvenBeforeScaling) {
  // At scale 175 (x350 / 65536) a level of 374 gives 1 and 375 gives 2: the mean 374.5
  // must round to the even 374. Full-scale means at scale 64 give 63 and -64.
  struct Case {
    std::int16_t a, b;
    std::int64_t scale;
    int mean;
  };
  for (const Case& c : {Case{32767, 32767, 64, 63}, Case{-32768, -32768, 64, -64}, Case{374, 375, 175, 1},
                        Case{-374, -375, 175, -2}}) {
    SCOPED_TRACE(c.a);
    std::vector<std::int16_t> s = {c.a, c.a, c.b, c.b};
    std::vector<WaveColumn> cols(2);
    ASSERT_EQ(ComputeColumnValues(cols, 2, s.data(), 2, c.scale), 1);
    EXPECT_EQ(cols[0].meanL, c.mean);
  }
}

TEST(WaveColumns, LongViewFillsOneColumnMoreThanTheCanvasShows) {
  const std::int64_t frames = 1000003;
  const auto samples = Frames(frames, 100, -100);
  const std::int64_t perColumn = frames / 710;
  EXPECT_EQ(perColumn, 1408);
  std::vector<WaveColumn> cols(static_cast<size_t>(ColumnCountFor(frames, perColumn)));
  EXPECT_EQ(cols.size(), 711u);
  EXPECT_EQ(ComputeColumnValues(cols, perColumn, samples.data(), frames, 175), 711);  // 323 frames in the last
}

TEST(WaveColumns, ColumnsConnectToTheFrameBefore) {
  // First column: all frames positive, still its minimum is the silence before it.
  // Second column: all negative, its maximum is the last frame of the first column.
  std::vector<std::int16_t> s = {10000, 10000, 20000, 20000, -20000, -20000, -10000, -10000};
  std::vector<WaveColumn> cols(3);
  ASSERT_EQ(ComputeColumnValues(cols, 2, s.data(), 4, 64), 2);
  EXPECT_EQ(cols[0].minL, 0);
  EXPECT_EQ(cols[0].maxL, 20000 * 128 / 65536);
  EXPECT_EQ(cols[1].maxL, 20000 * 128 / 65536);
  EXPECT_EQ(cols[1].minL, -20000 * 128 / 65536 - 1);  // floor of -39.06
}

TEST(WaveColumns, MissingInputComputesNothing) {
  std::vector<std::int16_t> s = {1, 1};
  std::vector<WaveColumn> cols(2);
  EXPECT_EQ(ComputeColumnValues({}, 1, s.data(), 1, 64), 0);
  EXPECT_EQ(ComputeColumnValues(cols, 0, s.data(), 1, 64), 0);
  EXPECT_EQ(ComputeColumnValues(cols, 1, nullptr, 1, 64), 0);
  EXPECT_EQ(ComputeColumnValues(cols, 1, s.data(), 0, 64), 0);
}

TEST(WaveScale, DefaultFromWindowAndDesktopHeights) {
  struct Case {
    int window, desktop;
    std::int64_t scale;
  };
  for (const Case& c : {Case{720, 1080, 66}, Case{720, 2160, 33}, Case{1080, 1080, 100}, Case{720, 0, 0},
                        Case{0, 0, 0}}) {
    SCOPED_TRACE(c.desktop);
    EXPECT_EQ(WaveScaleFor(c.window, c.desktop), c.scale);
  }
}

}  // namespace

namespace {

// Reference: the column rule written out frame by frame with double sums.
std::vector<WaveColumn> Reference(const std::int16_t* s, std::int64_t frames, std::int64_t perColumn, int scale) {
  std::vector<WaveColumn> out;
  int lastL = 0, lastR = 0;
  auto scaled = [&](double v) {
    const int p = static_cast<int>(std::floor(v * 2 * std::min(scale, 175) / 65536.0));
    return static_cast<std::int8_t>(std::clamp(p, -128, 127));
  };
  for (std::int64_t at = 0; at < frames; at += perColumn) {
    const std::int64_t n = std::min(perColumn, frames - at);
    int mnL = lastL, mxL = lastL, mnR = lastR, mxR = lastR;
    double sL = 0, sR = 0, qL = 0, qR = 0;
    for (std::int64_t i = at; i < at + n; ++i) {
      const int l = s[2 * i], r = s[2 * i + 1];
      mnL = std::min(mnL, l), mxL = std::max(mxL, l), mnR = std::min(mnR, r), mxR = std::max(mxR, r);
      sL += l, sR += r, qL += double(l) * l, qR += double(r) * r;
      lastL = l, lastR = r;
    }
    auto sat = [](double v) { return std::clamp(std::nearbyint(v), -32768.0, 32767.0); };
    out.push_back({scaled(mnL), scaled(mnR), scaled(mxL), scaled(mxR), scaled(sat(sL / n)), scaled(sat(sR / n)),
                   scaled(sat(std::sqrt(qL / n))), scaled(sat(std::sqrt(qR / n)))});
  }
  return out;
}

// Columns from the block summaries equal the columns from every frame and the rule
// written out, wherever the view begins and however long its columns are.
TEST(WaveColumns, BlockSummariesGiveTheSameColumns) {
  const std::int64_t fileFrames = 20 * kWaveBlockFrames + 77;
  // Left a ramp (each column's extremes sit at its edges), right noise within +-40
  // pixels at scale 175, and full-scale spikes beside block boundaries.
  std::vector<std::int16_t> file(static_cast<size_t>(2 * fileFrames));
  std::uint32_t seed = 12345;
  for (std::int64_t i = 0; i < fileFrames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    file[static_cast<size_t>(2 * i)] = static_cast<std::int16_t>(20000 * (i % 7919) / 7919 - 10000);
    file[static_cast<size_t>(2 * i + 1)] = static_cast<std::int16_t>(static_cast<int>(seed >> 16) % 7480);
  }
  for (std::int64_t i : {1023, 1024, 4095, 9216, 9217}) {
    file[static_cast<size_t>(2 * i)] = i % 2 ? 32767 : -32768;
    file[static_cast<size_t>(2 * i + 1)] = i % 2 ? -32768 : 32767;
  }
  const auto blocks = BuildWaveBlocks(file.data(), fileFrames);
  ASSERT_EQ(blocks.size(), 20u);
  struct Case {
    std::int64_t first, frames, perColumn;
  };
  for (const Case& c : {Case{0, fileFrames, 710}, Case{1, fileFrames - 1, 1023}, Case{1023, 5000, 1025},
                        Case{3 * 1024, 10 * 1024, 2048}, Case{500, 15000, 3000}, Case{7, 19000, 19000},
                        Case{100, 3000, 4}, Case{fileFrames - 2000, 2000, 700}}) {
    SCOPED_TRACE(c.first);
    SCOPED_TRACE(c.perColumn);
    const size_t n = static_cast<size_t>(ColumnCountFor(c.frames, c.perColumn));
    std::vector<WaveColumn> expected(n), got(n);
    for (std::int64_t scale : {175, 48}) {
      const auto a = ComputeColumnValues(expected, c.perColumn, file.data() + 2 * c.first, c.frames, scale);
      const auto b = ComputeColumnValuesFrom(got, c.perColumn, file.data(), blocks, c.first, c.frames, scale);
      ASSERT_EQ(a, b);
      const auto ref = Reference(file.data() + 2 * c.first, c.frames, c.perColumn, static_cast<int>(scale));
      ASSERT_EQ(static_cast<std::int64_t>(ref.size()), a);
      for (size_t i = 0; i < static_cast<size_t>(a); ++i) {
        ASSERT_EQ(std::memcmp(&expected[i], &got[i], sizeof(WaveColumn)), 0) << "column " << i << " scale " << scale;
        ASSERT_EQ(std::memcmp(&ref[i], &got[i], sizeof(WaveColumn)), 0) << "column " << i << " scale " << scale;
      }
    }
  }
}

}  // namespace

namespace {

// SimdLimitGuard: the loop limit back to the processor's choice when a test ends.
struct SimdLimitGuard {
  ~SimdLimitGuard() { LimitWaveSimd(WaveSimd::kAvx2); }
};

// The widest loop is the processor's to choose: eight frames only where it has AVX2,
// and a limit lowers it but never raises it above what the processor runs.
TEST(WaveColumns, TheWidestLoopIsChosenByTheProcessor) {
  SimdLimitGuard guard;
#if defined(__x86_64__)
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
  EXPECT_EQ(WaveSimdInUse(), avx2 ? WaveSimd::kAvx2 : WaveSimd::kSse2);
  LimitWaveSimd(WaveSimd::kSse2);
  EXPECT_EQ(WaveSimdInUse(), WaveSimd::kSse2);
#endif
  LimitWaveSimd(WaveSimd::kScalar);
  EXPECT_EQ(WaveSimdInUse(), WaveSimd::kScalar);
}

// Every loop width gives the block summaries (exact sums, written out frame by frame
// here) and the columns of the frame-by-frame rule, bit for bit: for columns that end
// inside a group of four or eight frames, columns longer than a packed 32-bit sum may
// run before it is widened (full-scale levels throughout), and partial last columns.
TEST(WaveColumns, EveryLoopWidthGivesTheSameValues) {
  SimdLimitGuard guard;
  const std::int64_t frames = 3 * 65536 + 1029;
  std::vector<std::int16_t> file(static_cast<size_t>(2 * frames));
  std::uint32_t seed = 777;
  for (std::int64_t i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    std::int16_t l = static_cast<std::int16_t>(seed >> 16), r = static_cast<std::int16_t>(seed >> 8);
    if (i < 140000) l = -32768, r = i % 3 == 0 ? std::int16_t{32767} : std::int16_t{-32768};  // full scale, long
    file[static_cast<size_t>(2 * i)] = l;
    file[static_cast<size_t>(2 * i + 1)] = r;
  }
  std::vector<WaveBlock> exact(static_cast<size_t>(frames / kWaveBlockFrames));
  for (size_t b = 0; b < exact.size(); ++b) {
    const std::int16_t* f = file.data() + 2 * b * kWaveBlockFrames;
    WaveBlock e{f[0], f[1], f[0], f[1], 0, 0, 0, 0};
    for (std::int64_t i = 0; i < kWaveBlockFrames; ++i, f += 2) {
      e.minL = std::min(e.minL, f[0]), e.maxL = std::max(e.maxL, f[0]);
      e.minR = std::min(e.minR, f[1]), e.maxR = std::max(e.maxR, f[1]);
      e.sumL += f[0], e.sumR += f[1], e.sqL += std::int64_t{f[0]} * f[0], e.sqR += std::int64_t{f[1]} * f[1];
    }
    exact[b] = e;
  }
  for (WaveSimd width : {WaveSimd::kScalar, WaveSimd::kSse2, WaveSimd::kAvx2}) {
    LimitWaveSimd(width);
    SCOPED_TRACE(static_cast<int>(WaveSimdInUse()));
    const std::vector<WaveBlock> blocks = BuildWaveBlocks(file.data(), frames);
    ASSERT_EQ(blocks.size(), exact.size());
    for (size_t b = 0; b < blocks.size(); ++b) {
      const WaveBlock &g = blocks[b], &e = exact[b];
      ASSERT_TRUE(g.minL == e.minL && g.minR == e.minR && g.maxL == e.maxL && g.maxR == e.maxR &&
                  g.sumL == e.sumL && g.sumR == e.sumR && g.sqL == e.sqL && g.sqR == e.sqR)
          << "block " << b;
    }
    for (std::int64_t perColumn : std::initializer_list<std::int64_t>{1, 3, 4, 5, 7, 8, 9, 15, 17, 1000, 65536 + 13, 140000, frames}) {
      SCOPED_TRACE(perColumn);
      const std::int64_t first = perColumn < 100 ? frames - 300 : 1;  // short columns: the noise
      const std::int64_t count = frames - first;
      const size_t n = static_cast<size_t>(ColumnCountFor(count, perColumn));
      std::vector<WaveColumn> direct(n), fromBlocks(n);
      const auto a = ComputeColumnValues(direct, perColumn, file.data() + 2 * first, count, 175);
      const auto b = ComputeColumnValuesFrom(fromBlocks, perColumn, file.data(), blocks, first, count, 175);
      const auto ref = Reference(file.data() + 2 * first, count, perColumn, 175);
      ASSERT_EQ(a, static_cast<std::int64_t>(ref.size()));
      ASSERT_EQ(b, a);
      for (size_t i = 0; i < ref.size(); ++i) {
        ASSERT_EQ(std::memcmp(&ref[i], &direct[i], sizeof(WaveColumn)), 0) << "column " << i;
        ASSERT_EQ(std::memcmp(&ref[i], &fromBlocks[i], sizeof(WaveColumn)), 0) << "column " << i;
      }
    }
  }
}

}  // namespace
