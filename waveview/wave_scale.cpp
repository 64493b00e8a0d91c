#include "waveview/wave_scale.h"

#include <cmath>

#include "platform/gui/gui.h"
#include "waveview/wave_cursor.h"
#include "waveview/wave_drawing.h"
#include "waveview/wave_loading.h"
#include "waveview/wave_view_state.h"

std::int64_t WaveScaleFor(int windowHeight, int desktopHeight) {
  const float ratio = static_cast<float>(static_cast<double>(windowHeight) / static_cast<double>(desktopHeight) * 100.0);
  if (!std::isfinite(ratio)) return 0;
  return static_cast<std::int64_t>(std::trunc(ratio));
}

void DefaultWaveScale() { WaveView.scale = WaveScaleFor(gui::WindowHeight(WaveHost.window), gui::DesktopHeight()); }

void OnScaleChange() {
  if (WaveView.scaleChangePending) return;
  WaveView.scaleChangePending = true;
  gui::PostEvent(EventWaveformScale, WaveHost.window);
}

void ApplyScaleChange() {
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
