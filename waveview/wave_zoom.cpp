// Every range is stored as label texts (cut to 0.1 ms); the samples are always taken from
// the parsed view begin label, so drawing, cursor and selection agree on the columns.
#include "waveview/wave_zoom.h"

#include <algorithm>

#include "common/audio_library.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "waveview/default_wave_scale.h"
#include "waveview/wave_cursor.h"
#include "waveview/wave_drawing.h"
#include "waveview/wave_loading.h"
#include "waveview/wave_preview.h"
#include "waveview/wave_view_state.h"

namespace {

// The widening in seconds that each loop pass adds on both sides until the range holds one frame
// per column.
constexpr double kWidenStep = 0.005;

// The file's length in seconds; every new range end is clamped to it.
double FileSeconds() { return BytesToSeconds(WaveView.decodeStream, WaveView.pcmBytes); }

void SetRangeLabels(double begin, double end) {
  SetLabelTime(WaveLabel::ViewBegin, begin);
  SetLabelTime(WaveLabel::ViewEnd, end);
  SetLabelTime(WaveLabel::ViewLength, end - begin);
}

// DecodeFromLabel: the view decode from the view begin label's time.
void DecodeFromLabel() { ShowViewRange(SecondsToBytes(WaveView.decodeStream, LabelTime(WaveLabel::ViewBegin))); }

// Overlay: the cursor's column in the new range, the markers, then the selection or the
// cursor line.
void Overlay() {
  // The cursor column is recomputed from the new begin label before anything is drawn over the
  // markers.
  UpdateCursorColumn(LabelTime(WaveLabel::ViewBegin));
  EditorRedrawMarkers(ImageMarkers);
  if (SelectionExists()) DrawSelection();
  else DrawCursorLine();
}

// PartialViewButtons: "Zoom full" and "Zoom out" enabled and viewIsFull 0 while the view
// is shorter than the file.
void PartialViewButtons() {
  // With the whole file in view, the zoom-out controls are disabled and the wheel stops zooming
  // out.
  const bool partial = WaveView.viewBytes < WaveView.pcmBytes;
  EnableGadget(WaveHost.zoomFullButton, partial);
  EnableGadget(WaveHost.zoomOutButton, partial);
  WaveView.viewIsFull = partial ? 0 : 1;
}

// ZoomToSelectionButton: with a selection, enabled unless it is exactly the view.
void ZoomToSelectionButton() {
  if (!SelectionExists()) return;
  // Label texts are compared rather than parsed times, so the button turns off only when the texts
  // match exactly.
  const bool same = LabelText(WaveLabel::SelectionBegin) == LabelText(WaveLabel::ViewBegin) &&
                    LabelText(WaveLabel::SelectionEnd) == LabelText(WaveLabel::ViewEnd);
  EnableGadget(WaveHost.zoomToSelectionButton, !same);
}

void ZoomInFromTest() {
  const int possible = ZoomInStep(ZoomMode::TestOnly);
  EnableGadget(WaveHost.zoomInButton, possible == 1);
  // zoomInDisabled mirrors the button so that OnCanvasWheel follows the same test.
  WaveView.zoomInDisabled = possible == 1 ? 0 : 1;
}

void FocusCanvas() { gui::SetActiveGadget(WaveHost.canvas); }

}  // namespace

int ZoomInStep(ZoomMode mode) {
  if (!WaveViewUsable()) return 0;
  const HSTREAM s = WaveView.decodeStream;
  const double begin = LabelTime(WaveLabel::ViewBegin), end = LabelTime(WaveLabel::ViewEnd);
  const double length = LabelTime(WaveLabel::ViewLength), cursor = LabelTime(WaveLabel::Cursor);
  if (mode == ZoomMode::TestOnly) {
    // Both ends move halfway toward the cursor: with begin 0, end 10 and cursor 4, the new range
    // is 2 to 7, half the old length.
    const double nb = begin + (cursor - begin) / 2, ne = end - (end - cursor) / 2;
    return SecondsToBytes(s, ne - nb) / 4 >= WaveView.canvasWidth ? 1 : 0;
  }
  const double fileSecs = FileSeconds();
  double step = 0, nb = 0, ne = 0;
  std::int64_t frames = 0;
  // The first pass, with step 0, is the plain halving; each later pass widens both sides of that
  // halving by another 5 ms (0, 5, 10 ms …), clamped to 0 and to the file's end.
  while (frames < WaveView.canvasWidth) {
    nb = std::max(0.0, begin + (cursor - begin) / 2 - step);
    ne = std::min(fileSecs, end - (end - cursor) / 2 + step);
    frames = SecondsToBytes(s, ne - nb) / 4;
    step += kWidenStep;
    if (nb <= 0.0 && ne >= fileSecs) break;  // the whole file: it holds enough frames
  }
  // No change when the widened range is longer than the current view or still holds fewer frames
  // than columns.
  if (ne - nb > length || frames < WaveView.canvasWidth) return 0;
  // The preview restores its cursor in the old range, so it stops before the labels change.
  if (IsPreviewing()) StopPreview();
  // viewBytes comes from the unformatted times, before they are stored as label text.
  WaveView.viewBytes = SecondsToBytes(s, ne - nb);
  SetRangeLabels(nb, ne);
  DecodeFromLabel();
  PartialViewButtons();
  ZoomToSelectionButton();
  Overlay();
  return 1;
}

void OnZoomInButton(int) {
  ZoomInStep(ZoomMode::Perform);
  // After a zoom, the next step is tested so that the button and the wheel flag show whether
  // another zoom fits.
  ZoomInFromTest();
  FocusCanvas();
}

void ZoomOut(int) {
  if (!WaveViewUsable()) return;
  const double begin = LabelTime(WaveLabel::ViewBegin), end = LabelTime(WaveLabel::ViewEnd);
  const double length = LabelTime(WaveLabel::ViewLength);
  // Each end moves out by twice the length: the range 10 to 12 s becomes 6 to 16 s, five times as
  // long before clamping.
  double nb = begin - 2 * length, ne = end + 2 * length;
  if (IsPreviewing()) StopPreview();
  nb = std::max(0.0, nb);
  ne = std::min(FileSeconds(), ne);
  SetRangeLabels(nb, ne);
  // The byte count is capped at pcmBytes in case the conversion of the clamped range gives more
  // bytes than the file holds.
  WaveView.viewBytes = std::min(SecondsToBytes(WaveView.decodeStream, ne - nb), WaveView.pcmBytes);
  DecodeFromLabel();
  PartialViewButtons();
  ZoomToSelectionButton();
  Overlay();
  ZoomInFromTest();
  FocusCanvas();
}

void ZoomToSelection(int) {
  if (!WaveViewUsable() || !SelectionExists()) return;
  const HSTREAM s = WaveView.decodeStream;
  // The selection's start is converted before the view labels are overwritten with the selection's
  // texts.
  const std::int64_t b = SecondsToBytes(s, LabelTime(WaveLabel::SelectionBegin));
  const std::int64_t newBytes = SecondsToBytes(s, LabelTime(WaveLabel::SelectionLength));
  // A selection with fewer frames than columns cannot be shown, so nothing changes.
  if (newBytes / 4 < WaveView.canvasWidth) return;
  if (IsPreviewing()) StopPreview();
  WaveView.viewBytes = newBytes;
  // The texts are copied rather than reformatted, so ZoomToSelectionButton later finds the view
  // and the selection equal.
  SetLabelText(WaveLabel::ViewBegin, LabelText(WaveLabel::SelectionBegin));
  SetLabelText(WaveLabel::ViewEnd, LabelText(WaveLabel::SelectionEnd));
  SetLabelText(WaveLabel::ViewLength, LabelText(WaveLabel::SelectionLength));
  ShowViewRange(b);
  EditorRedrawMarkers(ImageMarkers);
  // The selection is now the whole view, its anchor the first column.
  UpdateCursorColumn(LabelTime(WaveLabel::ViewBegin));
  HighlightColumns(0, WaveView.canvasWidth);
  // Zoom out stays available even when the selection is the whole file.
  if (WaveView.viewBytes < WaveView.pcmBytes) EnableGadget(WaveHost.zoomFullButton, true);
  EnableGadget(WaveHost.zoomOutButton, true);
  WaveView.viewIsFull = 0;
  ZoomInFromTest();
  EnableGadget(WaveHost.zoomToSelectionButton, false);
  FocusCanvas();
}

void ZoomFull(int) {
  if (!WaveViewUsable()) return;
  if (IsPreviewing()) StopPreview();
  WaveView.viewBytes = WaveView.pcmBytes;
  SetLabelTime(WaveLabel::ViewBegin, 0.0);
  SetLabelTime(WaveLabel::ViewEnd, BytesToSeconds(WaveView.decodeStream, WaveView.viewBytes));
  // With the view starting at 0, its length text equals its end text.
  SetLabelText(WaveLabel::ViewLength, LabelText(WaveLabel::ViewEnd));
  ShowViewRange(0);
  EnableGadget(WaveHost.zoomFullButton, false);
  EnableGadget(WaveHost.zoomOutButton, false);
  WaveView.viewIsFull = 1;
  EnableGadget(WaveHost.zoomInButton, true);
  WaveView.zoomInDisabled = 0;
  if (SelectionExists()) {
    const bool differs = LabelText(WaveLabel::SelectionBegin) != LabelText(WaveLabel::ViewBegin) &&
                         LabelText(WaveLabel::SelectionEnd) != LabelText(WaveLabel::ViewEnd);
    EnableGadget(WaveHost.zoomToSelectionButton, differs);
  }
  Overlay();
  FocusCanvas();
}

void OnCanvasWheel(int delta) {
  // A zero delta does nothing; a negative one zooms out only while the view is partial.
  if (delta < 0) {
    if (WaveView.viewIsFull == 0) ZoomOut();
  } else if (delta > 0 && WaveView.zoomInDisabled == 0) {
    OnZoomInButton();
  }
}

void RedrawWaveformView() {
  DefaultWaveScale();
  WaveView.canvasWidth = gui::GadgetWidth(WaveHost.canvas);
  WaveView.canvasHeight = gui::GadgetHeight(WaveHost.canvas);
  // With a file named but nothing decoded, the controls are disabled; with the field empty,
  // ZoomInFromTest gets 0 from ZoomInStep and disables zoom in.
  if (FileFieldEmpty() || !WaveView.pcm) {
    DrawWaveformPlaceholder();
    if (!FileFieldEmpty()) DisableViewControls();
    else ZoomInFromTest();
    return;
  }
  if (!WaveViewUsable()) {  // the canvas now has more columns than the file has frames
    if (IsPreviewing()) StopPreview();
    DrawWaveformPlaceholder();
    DisableViewControls();
    // The flag lets a later redraw, once the canvas fits the file, enable the controls again.
    WaveView.controlsSuspended = true;
    return;
  }
  // The preview is stopped before the labels change.
  if (IsPreviewing()) StopPreview();
  std::int64_t frames = WaveView.viewBytes / 4;
  double begin = LabelTime(WaveLabel::ViewBegin), end = LabelTime(WaveLabel::ViewEnd);
  if (frames < WaveView.canvasWidth) {
    const double fileSecs = FileSeconds();
    double step = 0;
    // Unlike ZoomInStep, begin and end are updated in place, so the total widening on each side
    // grows as 0, 5, 15, 30 ms over the passes.
    while (frames < WaveView.canvasWidth) {
      begin = std::max(0.0, begin - step);
      end = std::min(fileSecs, end + step);
      WaveView.viewBytes = SecondsToBytes(WaveView.decodeStream, end - begin);
      frames = WaveView.viewBytes / 4;
      step += kWidenStep;
      if (begin <= 0.0 && end >= fileSecs) {
        // Once the range covers the whole file, viewBytes is set to the file's exact length.
        WaveView.viewBytes = WaveView.pcmBytes;
        break;
      }
    }
  }
  SetRangeLabels(begin, end);
  DecodeFromLabel();
  Overlay();
  // Controls suspended by an earlier too-wide canvas are enabled again now that the file fits.
  if (WaveView.controlsSuspended) {
    WaveView.controlsSuspended = false;
    EnableGadget(WaveHost.scaleTrackBar, true);
    PartialViewButtons();
    UpdatePlayButtonState();
  }
  ZoomInFromTest();
}
