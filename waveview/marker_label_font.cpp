/*
 * Loads the marker label font on first use, and loads it again when the kept number is zero or no
 * longer names a font.
 */
#include "waveview/marker_label_font.h"

#include "platform/gui/gui.h"
#include "waveview/wave_view_state.h"

int MarkerLabelFont() {
  int& font = SharedEditor.markerLabelFont;
  if (font == 0 || !gui::IsFont(font)) font = static_cast<int>(gui::LoadFont(gui::kAny, "Courier New", 8));
  return font;
}
