/*
 * Derives the default wave scale from the window height as a percentage of the desktop height.
 */
#include "waveview/default_wave_scale.h"

#include <cmath>

#include "platform/gui/gui.h"
#include "waveview/wave_view_state.h"

std::int64_t WaveScaleFor(int windowHeight, int desktopHeight) {
  // A 600-pixel window on a 1080-pixel desktop gives 55.6, which is truncated to 55.
  const float ratio = static_cast<float>(static_cast<double>(windowHeight) / static_cast<double>(desktopHeight) * 100.0);
  if (!std::isfinite(ratio)) return 0;
  return static_cast<std::int64_t>(std::trunc(ratio));
}

void DefaultWaveScale() { WaveView.scale = WaveScaleFor(gui::WindowHeight(WaveHost.window), gui::DesktopHeight()); }
