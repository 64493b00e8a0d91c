// JinglesWindow and its controls.
#include "jingles/jingles_window.h"

#include <cstdint>
#include <string_view>

#include "common/control_kind.h"
#include "common/maker_line.h"
#include "common/ui_scaling.h"
#include "editor/editor_gadgets.h"
#include "platform/gui/gui.h"

namespace jingles {

namespace {

using K = ControlKind;
using editor::Button;
using editor::Field;
using editor::HiddenField;
using editor::Label;
using editor::Make;

}  // namespace

int CreateJinglesWindow(int x, int y, int width, int height) {
  const unsigned flags = gui::kWindowSystemMenu | gui::kWindowTitleBar | gui::kWindowMinimizeBox |
                         gui::kWindowMaximizeBox | gui::kWindowSizeable | gui::kWindowScreenCentered;
  // The flags give a resizable window centred on screen, with title bar, system menu and minimize
  // and maximize boxes.
  OpenScaledWindow("#CollectionWindow", kJinglesWindow, x, y, width, height, "Orvello Collection", flags, 0);

  // The calls follow the Gadget numbers 1 to 35 in order, so a new control must be numbered by its
  // place in this sequence.
  Button(kAddJingleButton, 10, 10, 60, 30, "Add", true);
  Button(kDeleteJingleButton, 80, 10, 70, 30, "Delete", true);
  Label(kRecordCountLabel, 530, 13, 120, 30, "0 Records", gui::kLabelCenter);
  Button(kHelpButton, 670, 10, 50, 30, "Help", false);
  Make(K::kReportList, kJingleList, 10, 50, 710, 330, "ID", 0, 50);
  // Appends the Filename column; with the 50-wide ID column the two take 705 of the list's 710
  // width.
  gui::AddListColumn(kJingleList, -1, "Filename", 655);
  Label(kFileLabel, 10, 360, 30, 25, "File");
  // The field ends before the "..." button, which stands at the row's end.
  Field(kFileField, 40, 360, 630, 25, {}, gui::kTextReadOnly);
  Button(kChooseFileButton, 680, 360, 40, 25, "...", false);
  editor::Canvas(kWaveformCanvas, 10, 400, 710, 220);
  Button(kPlayButton, 10, 610, 50, 30, "Play", true);
  Button(kZoomToSelectionButton, 80, 610, 130, 30, "Zoom to selection", true);
  Button(kZoomInButton, 230, 610, 70, 30, "Zoom in", true);
  Button(kZoomOutButton, 320, 610, 80, 30, "Zoom out", true);
  Button(kZoomFullButton, 410, 610, 80, 30, "Zoom full", true);
  Label(kScaleLabel, 530, 612, 40, 30, "Scale");
  Make(K::kTrackBar, kScaleTrackBar, 570, 610, 150, 30, {}, 0, 48, 175);
  // The track bar is created disabled, as is the marker combo below; nothing here enables either.
  gui::DisableGadget(kScaleTrackBar, true);
  Label(kMarkerCaption, 10, 643, 50, 30, "Marker");
  Make(K::kCombo, kMarkerCombo, 60, 640, 110, 30);
  // The combo's single item is the one marker kind, Continue.
  gui::AddGadgetItem(kMarkerCombo, -1, kContinueMarker);
  gui::DisableGadget(kMarkerCombo, true);
  Button(kAddMarkerButton, 180, 640, 50, 30, "Add", true);
  Button(kDeleteMarkerButton, 240, 640, 60, 30, "Delete", true);
  // The field is created hidden, yet still takes number 21, so the numbers of the later controls
  // stay as declared.
  HiddenField(kContinueField, 60, 430, 130, 25);
  Label(kBeginCaption, 350, 650, 50, 30, "Begin");
  Label(kEndCaption, 450, 650, 50, 30, "End");
  Label(kLengthCaption, 550, 650, 70, 30, "Length");
  // The Selection and View captions are right-aligned and both end at x 340, just left of the time
  // columns starting at 350.
  Label(kSelectionCaption, 270, 670, 70, 30, "Selection", gui::kLabelRight);
  Label(kViewCaption, 300, 690, 40, 30, "View", gui::kLabelRight);
  Label(kSelectionBeginLabel, 350, 670, 80, 30, "00:00.000");
  Label(kSelectionEndLabel, 450, 670, 80, 30, "00:00.000");
  Label(kSelectionLengthLabel, 550, 670, 80, 30, "00:00.000");
  Label(kViewBeginLabel, 350, 690, 80, 30, "00:00.000");
  Label(kViewEndLabel, 450, 690, 80, 30, "00:00.000");
  Label(kViewLengthLabel, 550, 690, 80, 30, "00:00.000");
  Label(kCursorTimeLabel, 10, 670, 120, 30, "00:00.0000");
  // Only the cursor time shows four decimals and a bold font, set once the label exists.
  editor::BoldTimeFont(kCursorTimeLabel);
  Button(kSaveButton, 640, 670, 80, 35, "Save", true);
  Label(kMakerLabel, 10, 700, 300, 30, kMakerLine);
  // Always returns 0; nothing here reports a failure.
  return 0;
}

}  // namespace jingles
