/*
 * Fits the cursor label's font by trying cached bold fonts from the largest size down until the
 * widest time text fits the label.
 */
#include "waveview/cursor_font.h"

#include "platform/gui/gui.h"
#include "waveview/wave_view_state.h"

namespace {

constexpr int kSmallestPoints = 7;
// The widest text the label shows: every time has this shape.
constexpr const char* kWidestText = "00:00.0000";

gui::Handle BoldFont(int points) {
  // Each size loads once into SharedEditor.cursorFonts and is reloaded only when the stored handle
  // is 0 or no longer a font.
  int& font = SharedEditor.cursorFonts[static_cast<std::size_t>(points)];
  if (font == 0 || !gui::IsFont(font))
    font = static_cast<int>(gui::LoadFont(gui::kAny, gui::DefaultFontFace(), points, gui::kFontBold));
  return gui::FontHandle(font);
}

}  // namespace

int CursorFontPoints(int width, int height) {
  // The loop stops above 7, so 7 is returned without being measured.
  for (int points = kCursorFontLargestPoints; points > kSmallestPoints; --points) {
    const gui::Handle font = BoldFont(points);
    if (gui::FontTextWidth(font, kWidestText) <= width && gui::FontLineHeight(font) <= height) return points;
  }
  return kSmallestPoints;
}

void FitCursorFont(int label) {
  if (!gui::IsGadget(label)) return;
  const gui::Handle font = BoldFont(CursorFontPoints(gui::GadgetWidth(label), gui::GadgetHeight(label)));
  if (font != 0 && gui::GetGadgetFont(label) != font) gui::SetGadgetFont(label, font);
}
