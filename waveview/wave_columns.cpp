// The column computation reads each frame once and works on both channels together:
// integer minimum and maximum, 64-bit integer sums and sums of squares (exact, so the
// same as double sums for any column a file can give), one scaling per column.
#include "waveview/wave_columns.h"

#include <algorithm>
#include <cmath>

#include "platform/gui/gui.h"
#include "waveview/wave_view_state.h"

namespace {

// Scaled: the high 16 bits of v x 2s, saturated to a signed byte.
std::int8_t Scaled(std::int32_t v, std::int32_t twiceScale) {
  const std::int32_t product = (v * twiceScale) >> 16;  // arithmetic shift: floor
  return static_cast<std::int8_t>(std::clamp(product, -128, 127));
}

std::int32_t Saturate16(double v) { return static_cast<std::int32_t>(std::clamp(v, -32768.0, 32767.0)); }

}  // namespace

std::int64_t ColumnCountFor(std::int64_t frames, std::int64_t framesPerColumn) {
  return frames / framesPerColumn + 1;
}

namespace {

// Accumulator: one column's running minimum, maximum, sums and sums of squares.
struct Accumulator {
  std::int32_t minL, maxL, minR, maxR;
  std::int64_t sumL = 0, sumR = 0, sqL = 0, sqR = 0;

  Accumulator(std::int32_t l, std::int32_t r) : minL(l), maxL(l), minR(r), maxR(r) {}

  void AddFrames(const std::int16_t* p, std::int64_t n) {
    std::int32_t mnL = minL, mxL = maxL, mnR = minR, mxR = maxR;
    std::int64_t sL = 0, sR = 0, qL = 0, qR = 0;
    for (std::int64_t i = 0; i < n; ++i, p += 2) {
      const std::int32_t l = p[0], r = p[1];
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
