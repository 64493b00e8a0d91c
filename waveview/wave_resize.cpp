#include "waveview/wave_resize.h"

#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view_state.h"

ResizeSettleState ResizeSettle;

namespace {

constexpr int kResizeSettleMs = 200;

// CursorFont: the cursor label's font, the default face at 16 points, bold; one font
// object serves every call.
gui::Handle CursorFont() {
  static int font = -1;
  if (font < 0 || !gui::IsFont(font))
    font = static_cast<int>(gui::LoadFont(gui::kAny, gui::DefaultFontFace(), 16, gui::kFontBold));
  return gui::FontHandle(font);
}

}  // namespace

void OnWindowSizeLive() { ResizeRegisteredGadgets(WaveHost.window, 0, 1, 0); }

void OnWindowSizeDebounced() {
  gui::SetGadgetFont(WaveHost.cursorLabel, CursorFont());
  const int kind = gui::EventKind();
  if (kind == gui::kEventSizeWindow) {
    if (!ResizeSettle.armed) {
      ResizeSettle.armed = true;
      gui::AddWindowTimer(WaveHost.window, TimerResizeSettle, kResizeSettleMs);
    }
    return;
  }
  if (kind != gui::kEventTimer || gui::EventTimer() != TimerResizeSettle) return;
  const int w = gui::WindowWidth(WaveHost.window), h = gui::WindowHeight(WaveHost.window);
  const bool unchanged = w == ResizeSettle.lastTickWidth && h == ResizeSettle.lastTickHeight;
  ResizeSettle.lastTickWidth = w;
  ResizeSettle.lastTickHeight = h;
  if (!unchanged) return;
  ResizeSettle.armed = false;
  gui::RemoveWindowTimer(WaveHost.window, TimerResizeSettle);
  gui::PostEvent(EventWaveformResized, WaveHost.window, 0);
}
