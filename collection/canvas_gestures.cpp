/*
 * Turns waveform canvas events into cursor, selection, preview and zoom actions, reading and
 * changing the shared WaveView state and the form's marker fields. PointerTime turns a pointer
 * column into a time. SelectRangeBetween is the one place that makes a marker range the selection.
 * SelectAroundCursor first offers it the loop and section ranges in order, then a range from the
 * cursor to the nearest marker.
 */
#include "collection/canvas_gestures.h"

#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_fields.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

namespace collection {

namespace {

// Candidates at kFar or beyond are skipped, and a best distance still at kFar means no candidate
// fitted.
constexpr double kFar = 10000.0;  // an unset marker: after every song's end
constexpr int kSpaceKey = 32;

// PointerTime: the time of column x's first frame in the view.
double PointerTime(std::int64_t x) {
  const HSTREAM s = WaveView.decodeStream;
  // Works in bytes of the decode stream: with 4410 bytes per column, column 10 lies 44100 bytes
  // past the view's begin.
  return BytesToSeconds(s, SecondsToBytes(s, LabelTime(WaveLabel::ViewBegin)) + WaveView.bytesPerColumn * x);
}

bool InsideSkipRange(double t) {
  // Both skip bounds must be set; if either is empty there is no skip range.
  if (!FieldIsSet(kSkipStartField) || !FieldIsSet(kSkipEndField)) return false;
  return FieldTime(kSkipStartField) <= t && t <= FieldTime(kSkipEndField);
}

}  // namespace

void OnCollectionCanvasEvent(int eventType) { OnCanvasEventAt(eventType, CanvasEventColumn()); }

void OnCanvasEventAt(int eventType, std::int64_t x) {
  // Runs before the range check so that events beside the canvas can still end a drag.
  if (EndDragBesideCanvas(x)) return;
  if (x < 0 || x > WaveView.canvasWidth || FileFieldEmpty()) return;
  // A named file whose waveform did not load has no columns to act on.
  if (!WaveViewUsable() || WaveView.bytesPerColumn <= 0) return;
  const double t = PointerTime(x);
  gui::SetGadgetToolTip(kWaveformCanvas, FormatTime(t));

  switch (eventType) {
    case gui::kTypeRightClick:
      // The intro loop is asked about first, so a cursor inside both loops edits the intro's
      // repeat count.
      if (SelectRangeBetween(FieldText(kIntroLoopStartField), FieldText(kIntroLoopEndField)) == 1)
        AskLoopRepeat("intro", kIntroLoopRepeatField);
      else if (SelectRangeBetween(FieldText(kBreakLoopStartField), FieldText(kBreakLoopEndField)) == 1)
        AskLoopRepeat("break", kBreakLoopRepeatField);
      break;
    case gui::kTypeLeftDoubleClick:
      SelectAroundCursor(1);
      break;
    case gui::kTypeRightDoubleClick:
      // The cursor moves to the clicked column before the look-ahead selection.
      WaveView.cursorColumn = x;
      DrawCursorLine();
      UpdateSelection(x);
      UpdatePlayButtonState();
      SelectAroundCursor(0);
      break;
    case gui::kTypeKeyDown:
      if (gui::CanvasKey(kWaveformCanvas) != kSpaceKey) break;
      // The button's caption tells whether a preview is running.
      if (gui::GetGadgetText(kPlayButton) == "Play") {
        if (!InsideSkipRange(t)) TogglePreview();
      } else {
        ::StopPreview();
      }
      break;
    case gui::kTypeMouseWheel:
      OnCanvasWheel(gui::CanvasWheelDelta(kWaveformCanvas));
      break;
    case gui::kTypeLeftButtonDown:
    case gui::kTypeLeftButtonUp:
    case gui::kTypeMouseMove:
      OnCanvasSelectEvent(eventType, x);
      break;
    default:
      break;
  }
}

int SelectRangeBetween(std::string_view beginText, std::string_view endText) {
  if (beginText.empty() || endText.empty() || !WaveViewUsable() || WaveView.bytesPerColumn <= 0) return 0;
  const double c = LabelTime(WaveLabel::Cursor), vb = LabelTime(WaveLabel::ViewBegin),
               ve = LabelTime(WaveLabel::ViewEnd);
  const double b = ParseTime(beginText), e = ParseTime(endText);
  // Example: a cursor at 12.0 with a loop from 10.0 to 14.0, in a view of 5.0 to 20.0, passes; a
  // cursor at 15.0 returns 0.
  if (!(b <= c && c <= e && vb <= b && b <= ve && vb <= e && e <= ve)) return 0;
  // Columns as the markers are drawn, so the selection meets their lines.
  WaveView.cursorColumn = ColumnOfTime(b);
  UpdateSelection(ColumnOfTime(e));
  // Set last, so the labels hold the exact marker times whatever the column updates wrote.
  SetLabelTime(WaveLabel::Cursor, b);
  SetLabelTime(WaveLabel::SelectionBegin, b);
  SetLabelTime(WaveLabel::SelectionEnd, e);
  SetLabelTime(WaveLabel::SelectionLength, e - b);
  return 1;
}

void SelectAroundCursor(int lookBack) {
  if (SelectRangeBetween(FieldText(kIntroLoopStartField), FieldText(kIntroLoopEndField)) == 1) return;
  if (SelectRangeBetween(FieldText(kBreakLoopStartField), FieldText(kBreakLoopEndField)) == 1) return;
  if (SelectRangeBetween(FieldText(kIntroStartField), FieldText(kIntroEndField)) == 1) return;
  if (SelectRangeBetween(FieldText(kBreakStartField), FieldText(kBreakEndField)) == 1) return;

  const std::string cursorText = LabelText(WaveLabel::Cursor);
  const double c = ParseTime(cursorText);
  const bool introSet = FieldIsSet(kIntroStartField), breakEndSet = FieldIsSet(kBreakEndField);
  const double introStart = ParseTimeOrFar(FieldText(kIntroStartField));
  const double breakEnd = ParseTimeOrFar(FieldText(kBreakEndField));
  auto offset = [](int field) { return ParseTimeOrFar(FieldText(field)); };
  // Offset markers count only when their base marker is set: an intro start of 20.0 with a prefix
  // of 4.0 adds a candidate at 16.0.
  const double candidates[] = {
      introSet && FieldIsSet(kIntroPrefixField) ? introStart - offset(kIntroPrefixField) : kFar,
      introStart,
      ParseTimeOrFar(FieldText(kIntroEndField)),
      ParseTimeOrFar(FieldText(kBreakStartField)),
      breakEnd,
      breakEndSet && FieldIsSet(kBreakMuteField) ? breakEnd - offset(kBreakMuteField) : kFar,
      breakEndSet && FieldIsSet(kBreakContinueField) ? breakEnd + offset(kBreakContinueField) : kFar,
      ParseTimeOrFar(FieldText(kSkipStartField)),
      ParseTimeOrFar(FieldText(kSkipEndField)),
  };
  const double vb = LabelTime(WaveLabel::ViewBegin), ve = LabelTime(WaveLabel::ViewEnd);
  double best = kFar, bestPos = 0;
  for (double p : candidates) {
    if (p >= kFar) continue;
    // The comparisons are strict, so a marker exactly at the cursor never fits, and on equal
    // distances the earlier candidate stays best.
    const bool fits = lookBack == 1 ? (p < c && p >= vb) : (p > c && p <= ve);
    const double distance = lookBack == 1 ? c - p : p - c;
    if (fits && distance < best) {
      best = distance;
      bestPos = p;
    }
  }
  if (best >= kFar) return;
  // SelectRangeBetween checks the range again, so both the cursor text and the formatted marker
  // time must still lie in the view.
  if (lookBack == 1) SelectRangeBetween(FormatTime(bestPos), cursorText);
  else SelectRangeBetween(cursorText, FormatTime(bestPos));
}

}  // namespace collection
