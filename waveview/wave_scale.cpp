/*
 * Follows the Scale trackbar with one redraw per burst: OnScaleChange posts a single
 * EventWaveformScale while one is pending. ApplyScaleChange reads the trackbar, recomputes the
 * range at the view's begin, then redraws markers, the cursor column and its layer.
 */
#include "waveview/wave_scale.h"

#include "platform/gui/gui.h"
#include "waveview/wave_cursor.h"
#include "waveview/wave_drawing.h"
#include "waveview/wave_loading.h"
#include "waveview/wave_view_state.h"

void OnScaleChange() {
  if (WaveView.scaleChangePending) return;
  WaveView.scaleChangePending = true;
  gui::PostEvent(EventWaveformScale, WaveHost.window);
}

void ApplyScaleChange() {
  // Cleared first, so the next slider step posts a new event even when the view is not usable.
  WaveView.scaleChangePending = false;
  if (!WaveViewUsable()) return;
  WaveView.scale = gui::GetGadgetState(WaveHost.scaleTrackBar);
  const double begin = LabelTime(WaveLabel::ViewBegin);
  ShowViewRange(SecondsToBytes(WaveView.decodeStream, begin));
  EditorRedrawMarkers(ImageMarkers);
  UpdateCursorColumn(begin);
  if (SelectionExists()) DrawSelection();
  else DrawCursorLine();
}
