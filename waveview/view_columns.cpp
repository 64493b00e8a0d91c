#include "waveview/view_columns.h"

#include <algorithm>

#include "waveview/wave_view_state.h"

ViewColumns ColumnsFrom(double viewBegin) {
  ViewColumns c;
  if (!WaveViewUsable() || WaveView.bytesPerColumn <= 0) return c;
  c.stream = WaveView.decodeStream;
  c.viewBeginBytes = SecondsToBytes(c.stream, viewBegin);
  c.bytesPerColumn = WaveView.bytesPerColumn;
  // What cutting to 0.1 ms can lose, plus a frame of binary rounding; never half a
  // column or more, so a time inside a column stays in it.
  c.slack = std::min(SecondsToBytes(c.stream, 0.0001) + 4, (WaveView.bytesPerColumn / 2) & ~std::int64_t{3});
  return c;
}

ViewColumns CurrentViewColumns() { return ColumnsFrom(LabelTime(WaveLabel::ViewBegin)); }

std::int64_t ViewColumns::Of(double seconds) const {
  if (bytesPerColumn <= 0) return 0;
  const std::int64_t d = SecondsToBytes(stream, seconds) - viewBeginBytes;
  return (d >= 0 ? d + slack : d) / bytesPerColumn;
}

std::int64_t ColumnOfTime(double seconds) { return CurrentViewColumns().Of(seconds); }
