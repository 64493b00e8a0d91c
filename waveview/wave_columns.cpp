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

std::int64_t ComputeColumnValues(std::span<WaveColumn> columns, std::int64_t framesPerColumn,
                                 const std::int16_t* samples, std::int64_t frames, std::int64_t scale) {
  if (columns.empty() || samples == nullptr || framesPerColumn <= 0 || frames <= 0) return 0;
  const std::int32_t twiceScale = static_cast<std::int32_t>(2 * std::clamp<std::int64_t>(scale, 0, kMaxWaveScale));
  std::int32_t lastL = 0, lastR = 0;  // the running frame
  std::int64_t remaining = frames;
  std::int64_t filled = 0;
  const std::int16_t* p = samples;
  while (remaining > 0 && filled < static_cast<std::int64_t>(columns.size())) {
    const std::int64_t n = std::min(framesPerColumn, remaining);
    std::int32_t minL = lastL, maxL = lastL, minR = lastR, maxR = lastR;
    std::int64_t sumL = 0, sumR = 0, sqL = 0, sqR = 0;
    for (std::int64_t i = 0; i < n; ++i, p += 2) {
      const std::int32_t l = p[0], r = p[1];
      minL = std::min(minL, l);
      maxL = std::max(maxL, l);
      minR = std::min(minR, r);
      maxR = std::max(maxR, r);
      sumL += l;
      sumR += r;
      sqL += l * l;
      sqR += r * r;
    }
    lastL = p[-2];
    lastR = p[-1];
    const double dn = static_cast<double>(n);
    const std::int32_t meanL = Saturate16(std::nearbyint(static_cast<double>(sumL) / dn));
    const std::int32_t meanR = Saturate16(std::nearbyint(static_cast<double>(sumR) / dn));
    const std::int32_t rmsL = Saturate16(std::nearbyint(std::sqrt(static_cast<double>(sqL) / dn)));
    const std::int32_t rmsR = Saturate16(std::nearbyint(std::sqrt(static_cast<double>(sqR) / dn)));
    columns[static_cast<std::size_t>(filled)] =
        WaveColumn{Scaled(minL, twiceScale),  Scaled(minR, twiceScale),  Scaled(maxL, twiceScale),
                   Scaled(maxR, twiceScale),  Scaled(meanL, twiceScale), Scaled(meanR, twiceScale),
                   Scaled(rmsL, twiceScale),  Scaled(rmsR, twiceScale)};
    ++filled;
    remaining -= framesPerColumn;
  }
  return filled;
}

std::int64_t ComputeWaveColumns(std::span<WaveColumn> columns, std::int64_t framesPerColumn,
                                const std::int16_t* samples, std::int64_t frames) {
  if (WaveHost.scaleTrackBar >= 0) gui::SetGadgetState(WaveHost.scaleTrackBar, WaveView.scale);
  return ComputeColumnValues(columns, framesPerColumn, samples, frames, WaveView.scale);
}
