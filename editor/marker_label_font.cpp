/*
 * Returns the kept marker label font, loading Courier New 8 whenever the handle is zero or no
 * longer a font.
 */
#include "editor/marker_label_font.h"

#include "editor/editor_state.h"
#include "platform/gui/gui.h"

int MarkerLabelFont() {
  int& font = EditorPieces.markerLabelFont;
  if (font == 0 || !gui::IsFont(font)) font = static_cast<int>(gui::LoadFont(gui::kAny, "Courier New", 8));
  return font;
}
