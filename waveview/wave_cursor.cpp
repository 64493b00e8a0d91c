#include "waveview/wave_cursor.h"

#include "common/audio_library.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "waveview/view_columns.h"
#include "waveview/wave_drawing.h"
#include "waveview/wave_preview.h"
#include "waveview/wave_view_state.h"

void UpdateCursorColumn(double viewBegin) {
  if (!WaveViewUsable() || WaveView.bytesPerColumn <= 0) return;
  WaveView.cursorColumn = ColumnsFrom(viewBegin).Of(LabelTime(WaveLabel::Cursor));
}

namespace {

// ShowZoomToSelection: "zoom to selection" is offered for a selection of
// `selectedBytes` that holds at least a frame per column.
void ShowZoomToSelection(std::int64_t selectedBytes) {
  EnableGadget(WaveHost.zoomToSelectionButton, selectedBytes / 4 >= WaveView.canvasWidth);
}

// EndDragAtEdge: ends the drag with its selection reaching from the anchor to the
// view's begin (`left`) or its end. The edge is the view's own time, the label's
// text: the first frame of the edge column lies up to a column short of the view's
// end, and a frame's time can lie below a view begin that no frame starts at.
void EndDragAtEdge(bool left) {
  const std::int64_t anchor = WaveView.cursorColumn;
  if (left) {
    UpdateSelection(0);
    WaveView.cursorColumn = 0;
  } else {
    WaveView.cursorColumn = WaveView.canvasWidth;
    UpdateSelection(anchor);
  }
  WaveView.selectDragging = 0;
  if (!SelectionExists()) return;
  const HSTREAM s = WaveView.decodeStream;
  if (left) {
    SetLabelText(WaveLabel::SelectionBegin, LabelText(WaveLabel::ViewBegin));
    SetLabelText(WaveLabel::Cursor, LabelText(WaveLabel::ViewBegin));
    return;
  }
  const std::int64_t begin = SecondsToBytes(s, LabelTime(WaveLabel::ViewBegin)) + WaveView.bytesPerColumn * anchor;
  const std::int64_t end = SecondsToBytes(s, LabelTime(WaveLabel::ViewEnd));
  // A view of barely a frame per column can end, as cut to its label, before the
  // anchor's column: the selection then keeps the columns' times.
  if (end <= begin) return;
  SetLabelText(WaveLabel::SelectionEnd, LabelText(WaveLabel::ViewEnd));
  SetLabelTime(WaveLabel::SelectionLength, BytesToSeconds(s, end - begin));
  ShowZoomToSelection(end - begin);
}

}  // namespace

void UpdateSelection(std::int64_t x) {
  if (!WaveViewUsable() || WaveView.bytesPerColumn <= 0) return;
  const HSTREAM s = WaveView.decodeStream;
  const std::int64_t vb = SecondsToBytes(s, LabelTime(WaveLabel::ViewBegin));
  const std::int64_t anchor = WaveView.cursorColumn;
  const std::int64_t cb = vb + WaveView.bytesPerColumn * anchor;
  const std::int64_t xb = vb + WaveView.bytesPerColumn * x;
  const double cs = BytesToSeconds(s, cb), xs = BytesToSeconds(s, xb);

  if (x == anchor) {
    EditorRedrawMarkers(ImageMarkers);
    DrawCursorLine();
    SetLabelTime(WaveLabel::SelectionBegin, 0.0);
    SetLabelTime(WaveLabel::SelectionEnd, 0.0);
    SetLabelTime(WaveLabel::SelectionLength, 0.0);
    SetLabelTime(WaveLabel::Cursor, xs);
    EnableGadget(WaveHost.zoomToSelectionButton, false);
    EnableGadget(WaveHost.markerCombo, true);
    EditorRefreshMarkerControls();
    return;
  }

  // No marker can be placed while a selection exists.
  for (int g : {WaveHost.markerCombo, WaveHost.markerAddButton, WaveHost.markerDeleteButton}) EnableGadget(g, false);
  EditorRedrawMarkers(ImageMarkers);
  if (x > anchor) {
    HighlightColumns(anchor, x - anchor);
    SetLabelTime(WaveLabel::SelectionBegin, cs);
    SetLabelTime(WaveLabel::SelectionEnd, xs);
    SetLabelTime(WaveLabel::SelectionLength, BytesToSeconds(s, xb - cb));
    SetLabelTime(WaveLabel::Cursor, cs);
  } else {
    HighlightColumns(x, anchor - x);
    SetLabelTime(WaveLabel::SelectionBegin, xs);
    SetLabelTime(WaveLabel::SelectionEnd, cs);
    SetLabelTime(WaveLabel::SelectionLength, BytesToSeconds(s, cb - xb));
    SetLabelTime(WaveLabel::Cursor, xs);
  }
  ShowZoomToSelection(SecondsToBytes(s, LabelTime(WaveLabel::SelectionLength)));
}

void OnWindowClick(int event, int window) {
  OnWindowClickAt(event, gui::WindowMouseX(window), gui::WindowMouseY(window));
}

// The canvas's place is read from the gadget, so the clicks follow it when the window
// has been resized.
void OnWindowClickAt(int event, int x, int y) {
  if (FileFieldEmpty()) return;
  const int cx = gui::GadgetX(WaveHost.canvas), cy = gui::GadgetY(WaveHost.canvas);
  const auto cw = WaveView.canvasWidth, ch = WaveView.canvasHeight;
  const bool inRows = cy - 1 < y && y < cy - 1 + ch;
  const bool leftOf = x != -1 && x < cx + 1;
  const bool rightOf = x != -1 && x >= cw + cx;
  if (SelectionExists() && WaveView.selectDragging == 1 && inRows) {
    if (leftOf || rightOf) EndDragAtEdge(leftOf);
    return;
  }
  if (event != gui::kEventLeftClick || !inRows) return;
  if (leftOf) {
    SetLabelText(WaveLabel::Cursor, LabelText(WaveLabel::ViewBegin));
    WaveView.cursorColumn = 0;
    DrawCursorLine();
  } else if (rightOf) {
    WaveView.cursorColumn = cw - 1;
    DrawCursorLine();
    SetLabelText(WaveLabel::Cursor, LabelText(WaveLabel::ViewEnd));
  }
}

std::int64_t CanvasEventColumn() { return gui::CanvasMouseX(WaveHost.canvas); }

bool EndDragBesideCanvas(std::int64_t x) {
  if (WaveView.selectDragging != 1 || (x >= 0 && x <= WaveView.canvasWidth)) return false;
  if (FileFieldEmpty() || !WaveViewUsable() || WaveView.bytesPerColumn <= 0) WaveView.selectDragging = 0;
  else EndDragAtEdge(x < 0);
  return true;
}

void OnCanvasSelectEvent(int eventType, std::int64_t x) {
  switch (eventType) {
    case gui::kTypeLeftButtonDown:
      WaveView.selectDragging = 1;
      WaveView.cursorColumn = x;
      DrawCursorLine();
      UpdateSelection(x);
      UpdatePlayButtonState();
      break;
    case gui::kTypeMouseMove:
      if (WaveView.selectDragging != 1) break;
      UpdateSelection(x);
      UpdatePlayButtonState();
      break;
    case gui::kTypeLeftButtonUp:
      WaveView.selectDragging = 0;
      break;
    default:
      break;
  }
}
