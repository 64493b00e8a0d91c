// Column values: silence, saturation at the scale's cap, the column count of a long
// view, the connection to the frame before, and the default scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "waveview/wave_columns.h"
#include "waveview/wave_scale.h"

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
