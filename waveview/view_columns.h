// The canvas column of a time in the view: the one mapping from times to columns that
// the drawing, the cursor and the editors' markers share.
#pragma once
#include <cstdint>

#include "platform/audio/audio_api.h"

// ViewColumns: the canvas columns of times in a view, counted from its begin, truncated
// toward zero, in 64 bits (a time far beyond the file gives a column far beyond the
// canvas, never an overflow). Stored times are cut to 0.1 ms, so a time written for a
// column's first frame can read up to that much early; it is counted in the column it
// was written for. Every column is 0 while the view is not usable.
struct ViewColumns {
  HSTREAM stream = 0;
  std::int64_t viewBeginBytes = 0;
  std::int64_t bytesPerColumn = 0;
  std::int64_t slack = 0;
  std::int64_t Of(double seconds) const;
};
// ColumnsFrom: the columns of the current range read as beginning at `viewBegin`
// seconds; CurrentViewColumns: as beginning at the view begin label's time, read once,
// for drawing many markers.
ViewColumns ColumnsFrom(double viewBegin);
ViewColumns CurrentViewColumns();
// ColumnOfTime: CurrentViewColumns().Of(seconds).
std::int64_t ColumnOfTime(double seconds);
