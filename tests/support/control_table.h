// A window's controls as a table of their start-up state, and the check of
// every row against the live gadgets.
#pragma once
#include <span>

#include "platform/gui/gui.h"

namespace test_support {

struct ControlRow {
  int number;
  gui::Kind kind;
  int x, y, w, h;    // design geometry
  const char* text;  // nullptr: the text is not checked
  bool enabled;
  bool hidden;
};

// ShownHeight: a design height after the controls' 0.9 height factor (the
// product in single precision, a half to the even neighbour).
int ShownHeight(const ControlRow& c);

// ExpectControlTable: every row is a gadget of `window` with the row's kind,
// place, shown height, text (when given), enabled and hidden state. A missing
// gadget is a fatal failure (wrap the call in ASSERT_NO_FATAL_FAILURE).
void ExpectControlTable(std::span<const ControlRow> rows, int window);

// ExpectNothingOverlaps: no two shown controls of the table paint over each
// other as they stand now: a label paints its text, a check box its box and
// text, every other control its whole rectangle. Each pair that does is a
// failure naming both.
void ExpectNothingOverlaps(std::span<const ControlRow> rows);

}  // namespace test_support
