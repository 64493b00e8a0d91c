#include "waveview/wave_resize.h"

#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "waveview/cursor_font.h"
#include "waveview/wave_view_state.h"

namespace {

constexpr int kResizeSettleMs = 200;

}  // namespace

void OnWindowSizeLive() { ResizeRegisteredGadgets(WaveHost.window, 0, 1, 0); }

void OnWindowSizeDebounced() {
  FitCursorFont(WaveHost.cursorLabel);
  const int kind = gui::EventKind();
  if (kind == gui::kEventSizeWindow) {
    if (!ResizeSettle.armed) {
      ResizeSettle.armed = true;
      gui::AddWindowTimer(WaveHost.window, TimerResizeSettle, kResizeSettleMs);
    }
    return;
  }
  // A tick queued before the settling ended (or of a timer of the same number that
  // the view did not start) settles nothing.
  if (kind != gui::kEventTimer || gui::EventTimer() != TimerResizeSettle || !ResizeSettle.armed) return;
  const int w = gui::WindowWidth(WaveHost.window), h = gui::WindowHeight(WaveHost.window);
  const bool unchanged = w == ResizeSettle.lastTickWidth && h == ResizeSettle.lastTickHeight;
  ResizeSettle.lastTickWidth = w;
  ResizeSettle.lastTickHeight = h;
  if (!unchanged) return;
  ResizeSettle.armed = false;
  gui::RemoveWindowTimer(WaveHost.window, TimerResizeSettle);
  gui::PostEvent(EventWaveformResized, WaveHost.window, 0);
}
