// Control making for the editors' windows.
#include "editor/editor_gadgets.h"

#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "waveview/cursor_font.h"

namespace editor {

void Make(ControlKind kind, int number, int x, int y, int w, int h, std::string_view text, unsigned flags,
          std::int64_t p1, std::int64_t p2) {
  // Every control goes through this one call, so each is scaled alike and registered under
  // kGadgetName with its number.
  CreateScaledGadget(kind, kGadgetName, number, x, y, w, h, text, p1, p2, 0, flags);
}

void Label(int number, int x, int y, int w, int h, std::string_view text, unsigned flags) {
  Make(ControlKind::kLabel, number, x, y, w, h, text, flags);
}

void Button(int number, int x, int y, int w, int h, std::string_view text, bool disabled) {
  Make(ControlKind::kButton, number, x, y, w, h, text);
  // The button is disabled only after it exists, by the same number it was just made with.
  if (disabled) gui::DisableGadget(number, true);
}

void Field(int number, int x, int y, int w, int h, std::string_view tip, unsigned flags) {
  Make(ControlKind::kText, number, x, y, w, h, {}, flags);
  // An empty tip sets none, while Check always sets its tip.
  if (!tip.empty()) gui::SetGadgetToolTip(number, tip);
}

void HiddenField(int number, int x, int y, int w, int h) {
  Make(ControlKind::kText, number, x, y, w, h);
  // The field is hidden after it is made, so it still exists and can hold a value the form reads
  // or writes.
  gui::HideGadget(number, true);
}

void Check(int number, int x, int y, int w, int h, std::string_view text, std::string_view tip) {
  Make(ControlKind::kCheckBox, number, x, y, w, h, text);
  gui::SetGadgetToolTip(number, tip);
}

void Canvas(int number, int x, int y, int w, int h) {
  // Canvases differ from other controls only by this flag; they get no text.
  Make(ControlKind::kCanvas, number, x, y, w, h, {}, gui::kCanvasKeyboard);
}

// Both editors size their time labels through the waveview's fitting routine.
void BoldTimeFont(int label) { FitCursorFont(label); }

}  // namespace editor
