// Per-column peak data of the waveform: the one hot loop of the view.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "waveview/wave_block.h"
#include "waveview/wave_simd.h"

// WaveColumn: one canvas column, each value a 16-bit level v scaled to
// floor(v x 2 x s / 65536) and saturated to -128..127 (s the scale, capped at 175).
struct WaveColumn {
  std::int8_t minL, minR, maxL, maxR, meanL, meanR, rmsL, rmsR;
};
static_assert(sizeof(WaveColumn) == 8);

inline constexpr std::int64_t kMaxWaveScale = 175;

// ColumnCountFor: the entries a column array needs, frames / framesPerColumn + 1.
// Precondition: framesPerColumn > 0.
std::int64_t ColumnCountFor(std::int64_t frames, std::int64_t framesPerColumn);

// ComputeColumnValues: fills `columns` from `frames` interleaved 16-bit stereo frames,
// framesPerColumn frames a column (the last one may be partial), with `scale`. Each
// column's minimum and maximum start from the frame before it (silence for the first),
// so adjacent columns connect. Returns the columns filled, ceil(frames /
// framesPerColumn) at most the array's size; 0 and nothing done when the array or the
// samples are missing or a count is not positive.
std::int64_t ComputeColumnValues(std::span<WaveColumn> columns, std::int64_t framesPerColumn,
                                 const std::int16_t* samples, std::int64_t frames, std::int64_t scale);

// LimitWaveSimd: the loops take nothing wider than `widest` from now on (what the
// processor lacks is never taken); kAvx2, the default, leaves the choice to the processor.
void LimitWaveSimd(WaveSimd widest);

// WaveSimdInUse: the widest loop taken now: the limit, or less where the processor
// (or the build) has no such loop.
WaveSimd WaveSimdInUse();

// BuildWaveBlocks: one block for each whole kWaveBlockFrames frames of `samples`.
std::vector<WaveBlock> BuildWaveBlocks(const std::int16_t* samples, std::int64_t frames);

// ComputeColumnValuesFrom: ComputeColumnValues over the `frames` frames that begin at
// frame `first` of the decoded file `file` (which holds at least first + frames frames),
// with `blocks` its summaries. The same columns, in a time that follows the number of
// columns rather than the number of frames.
std::int64_t ComputeColumnValuesFrom(std::span<WaveColumn> columns, std::int64_t framesPerColumn,
                                     const std::int16_t* file, std::span<const WaveBlock> blocks,
                                     std::int64_t first, std::int64_t frames, std::int64_t scale);

// ComputeWaveColumns: moves the Scale trackbar to the view's scale, then computes the
// columns with it.
std::int64_t ComputeWaveColumns(std::span<WaveColumn> columns, std::int64_t framesPerColumn,
                                const std::int16_t* samples, std::int64_t frames);
