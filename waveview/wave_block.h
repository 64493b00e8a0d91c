// The block summaries of the decoded file, apart from the column routines so
// that the view's state record can hold them.
#pragma once
#include <cstdint>

// WaveBlock: the summary of kWaveBlockFrames frames of the decoded file, from which long
// columns are computed without reading every frame again; exact, so the columns are
// the same as from the frames themselves.
struct WaveBlock {
  std::int16_t minL, minR, maxL, maxR;
  std::int64_t sumL, sumR, sqL, sqR;
};
inline constexpr std::int64_t kWaveBlockFrames = 1024;
