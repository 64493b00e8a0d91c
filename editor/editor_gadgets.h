// Control making for the editors' windows: every control is created through
// the scaling layer and registered under the editors' one name, so a window
// describes each control in one line of its own numbers and texts.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/control_kind.h"

namespace editor {

// kGadgetName: the name both editors register every control under.
inline constexpr std::string_view kGadgetName = "#CollectionGadget";

// Make: control `number` of `kind` at the design rectangle (x, y, w, h),
// scaled, with its text, flags and kind-specific parameters p1 and p2.
void Make(ControlKind kind, int number, int x, int y, int w, int h, std::string_view text = {}, unsigned flags = 0,
          std::int64_t p1 = 0, std::int64_t p2 = 0);

// Label: a text label; `flags` aligns it.
void Label(int number, int x, int y, int w, int h, std::string_view text, unsigned flags = 0);

// Button: a push button, created disabled when `disabled`.
void Button(int number, int x, int y, int w, int h, std::string_view text, bool disabled);

// Field: a text field with the tool tip `tip` (none when empty).
void Field(int number, int x, int y, int w, int h, std::string_view tip, unsigned flags = 0);

// HiddenField: a text field that is never shown; it holds a value for the form.
void HiddenField(int number, int x, int y, int w, int h);

// Check: a check box with its tool tip.
void Check(int number, int x, int y, int w, int h, std::string_view text, std::string_view tip);

// Canvas: the keyboard-aware waveform canvas `number`, scaled like every
// other control.
void Canvas(int number, int x, int y, int w, int h);

// BoldTimeFont: the cursor time label `label` in the default face, bold, at
// the largest size up to 16 points at which a time text fits it.
void BoldTimeFont(int label);

}  // namespace editor
