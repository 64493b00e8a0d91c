// CollectionWindow and its controls.
#include "collection/collection_window.h"

#include <string_view>

#include "common/control_kind.h"
#include "common/maker_line.h"
#include "common/ui_scaling.h"
#include "editor/editor_gadgets.h"
#include "platform/gui/gui.h"

namespace collection {

namespace {

// One hint text shared by every optional field of the form.
constexpr std::string_view kNotRequired = "This field is not required";

using K = ControlKind;
using editor::Button;
using editor::Check;
using editor::Field;
using editor::HiddenField;
using editor::Label;
using editor::Make;

}  // namespace

// Creates the controls in ascending order of their Gadget numbers, so a new control must be added
// both to the enum and at its matching place here.
int CreateCollectionWindow(int x, int y, int width, int height) {
  const unsigned flags = gui::kWindowSystemMenu | gui::kWindowTitleBar | gui::kWindowMinimizeBox |
                         gui::kWindowMaximizeBox | gui::kWindowSizeable | gui::kWindowScreenCentered;
  OpenScaledWindow("#CollectionWindow", kCollectionWindow, x, y, width, height, "Orvello Collection", flags, 0);

  // Each control takes x, y, width and height. The form rows run from y 230 to 320, directly under
  // the record list, which spans y 50 to 230.
  Label(kFileLabel, 20, 230, 30, 30, "File");
  Field(kFileField, 70, 230, 110, 30, {}, gui::kTextReadOnly);
  Button(kChooseFileButton, 190, 230, 40, 30, "...", false);
  Field(kSleeveField, 320, 230, 110, 30, kNotRequired, gui::kTextReadOnly);
  Button(kChooseSleeveButton, 440, 230, 40, 30, "...", false);
  Label(kSleeveLabel, 260, 230, 50, 30, "Sleeve");
  Label(kIntroLabel, 20, 355, 60, 25, "INTRO:");
  Label(kBreakLabel, 20, 376, 60, 25, "BREAK:");
  // The list is created with its ID column, and the loop below adds the other eight, nine in all;
  // FitListColumns sizes exactly nine.
  Make(K::kReportList, kRecordList, 10, 50, 710, 180, "ID", 0, 50);
  // The titles follow kOrderItems after "ID", so a column's place matches the Order combo item
  // that sorts by it.
  static constexpr struct {
    const char* title;
    int width;
  } kColumns[] = {{"Artist", 100}, {"Title", 100},  {"Label", 100}, {"Cat.no.", 100},
                  {"Country", 70}, {"Year", 60},    {"Genre", 60},  {"BPM", 50}};
  for (const auto& c : kColumns) gui::AddListColumn(kRecordList, -1, c.title, c.width);
  Button(kDeleteRecordButton, 230, 10, 70, 30, "Delete", true);
  // The Order combo starts disabled. Its items are added in kOrderItems order, so a selected index
  // is also the index into kSortColumns.
  Make(K::kCombo, kOrderCombo, 50, 10, 100, 30);
  gui::DisableGadget(kOrderCombo, true);
  for (const char* item : kOrderItems) gui::AddGadgetItem(kOrderCombo, -1, item);
  Label(kOrderLabel, 10, 13, 40, 30, "Order");
  Label(kRecordCountLabel, 530, 13, 120, 30, "0 Records", gui::kLabelCenter);
  Label(kMakerLabel, 10, 700, 300, 30, kMakerLine);
  Button(kAddRecordButton, 160, 10, 60, 30, "Add", true);
  Field(kSearchField, 330, 10, 130, 30, {});
  Button(kZoomToSelectionButton, 80, 610, 130, 30, "Zoom to selection", true);
  Button(kZoomFullButton, 410, 610, 80, 30, "Zoom full", true);
  Button(kPlayButton, 10, 610, 50, 30, "Play", true);
  Label(kCursorTimeLabel, 10, 670, 120, 30, "00:00.0000");
  editor::BoldTimeFont(kCursorTimeLabel);
  Button(kAddMarkerButton, 180, 640, 50, 30, "Add", true);
  Label(kSelectionLengthLabel, 550, 670, 80, 25, "00:00.000");
  Label(kViewLengthLabel, 550, 690, 80, 25, "00:00.000");
  Label(kSelectionEndLabel, 450, 670, 80, 25, "00:00.000");
  Label(kViewEndLabel, 450, 690, 80, 25, "00:00.000");
  Label(kSelectionBeginLabel, 350, 670, 80, 25, "00:00.000");
  Label(kViewBeginLabel, 350, 690, 80, 25, "00:00.000");
  Label(kBeginCaption, 350, 650, 50, 25, "Begin");
  Label(kEndCaption, 450, 650, 50, 25, "End");
  Label(kLengthCaption, 550, 650, 70, 25, "Length");
  Label(kSelectionCaption, 270, 670, 70, 25, "Selection", gui::kLabelRight);
  Label(kViewCaption, 300, 690, 40, 25, "View", gui::kLabelRight);
  // The marker kind combo starts disabled. Its item index equals the index into kMarkerKindItems,
  // from "Intro begin" at 0 to "Skip end" at 14.
  Make(K::kCombo, kMarkerKindCombo, 60, 640, 110, 30);
  gui::DisableGadget(kMarkerKindCombo, true);
  for (const char* item : kMarkerKindItems) gui::AddGadgetItem(kMarkerKindCombo, -1, item);
  // The hidden fields hold the marker values that the BPM and marker-drawing code read by gadget
  // number; the user never types into them.
  HiddenField(kIntroStartField, 60, 430, 130, 30);
  HiddenField(kIntroEndField, 60, 460, 130, 30);
  HiddenField(kBreakEndField, 90, 450, 130, 30);
  HiddenField(kIntroPrefixField, 60, 490, 130, 30);
  HiddenField(kBreakStartField, 90, 420, 130, 30);
  // The beat list editors are created hidden. Their text is the beat list that the marker drawing
  // reads.
  Make(K::kEditor, kIntroBeatListEditor, 390, 450, 160, 60);
  gui::HideGadget(kIntroBeatListEditor, true);
  Make(K::kEditor, kBreakBeatListEditor, 550, 460, 160, 60);
  gui::HideGadget(kBreakBeatListEditor, true);
  HiddenField(kBreakContinueField, 90, 510, 130, 30);
  HiddenField(kBreakMuteField, 220, 500, 130, 30);
  // The waveform canvas spans y 400 to 620. The zoom and play buttons at y 610 and the marker
  // tools at y 640 sit under it.
  editor::Canvas(kWaveformCanvas, 10, 400, 710, 220);
  Button(kZoomOutButton, 320, 610, 80, 30, "Zoom out", true);
  Button(kDeleteMarkerButton, 240, 640, 60, 30, "Delete", true);
  Button(kFindButton, 460, 10, 50, 30, "Find", true);
  Button(kZoomInButton, 230, 610, 70, 30, "Zoom in", true);
  Label(kScaleLabel, 530, 612, 40, 30, "Scale");
  // The scale track bar starts disabled, like the other view controls, until a file is loaded.
  Make(K::kTrackBar, kScaleTrackBar, 570, 610, 150, 30, {}, 0, 48, 175);
  gui::DisableGadget(kScaleTrackBar, true);
  HiddenField(kIntroLoopEndField, 240, 470, 100, 30);
  HiddenField(kBreakLoopEndField, 570, 470, 100, 30);
  HiddenField(kIntroLoopStartField, 280, 540, 100, 30);
  HiddenField(kBreakLoopStartField, 580, 540, 100, 30);
  HiddenField(kIntroLoopRepeatField, 390, 450, 100, 30);
  HiddenField(kBreakLoopRepeatField, 470, 510, 100, 30);
  Button(kSaveButton, 640, 670, 80, 35, "Save", true);
  Button(kTestTransitionsButton, 590, 355, 130, 45, "Test transitions", false);
  Label(kGenreLabel, 540, 230, 50, 30, "Genre");
  Field(kGenreField, 610, 230, 110, 30, kNotRequired);
  Label(kArtistLabel, 20, 260, 40, 30, "Artist");
  Field(kArtistField, 70, 260, 110, 30, kNotRequired);
  Field(kTitleField, 320, 260, 110, 30, kNotRequired);
  Label(kTitleLabel, 260, 260, 40, 30, "Title");
  Label(kYearLabel, 540, 260, 40, 30, "Year");
  Field(kYearField, 610, 260, 110, 30, "YYYY (This field is not required)", gui::kTextNumeric);
  Label(kRecordLabelLabel, 20, 290, 40, 30, "Label");
  Field(kRecordLabelField, 70, 290, 110, 30, kNotRequired);
  Label(kCatNoLabel, 260, 290, 60, 30, "Cat.no.");
  Field(kCatNoField, 320, 290, 110, 30, kNotRequired);
  Label(kCountryLabel, 540, 290, 60, 30, "Country");
  Field(kCountryField, 610, 290, 110, 30, kNotRequired);
  Field(kBpmField, 70, 320, 110, 30,
        "This field is not required (but correct bpm helps to automatically place start and end markers)");
  Label(kBpmLabel, 20, 320, 50, 25, "BPM");
  Check(kIntroFadeCheck, 90, 350, 70, 30, "Fade in", "Enable if you want to fade in the intro");
  Check(kIntroBassCheck, 180, 350, 80, 30, "Has bass", "Enable if you hear a bassline in the intro");
  Check(kIntroMelodyCheck, 280, 350, 100, 30, "Has melody", "Enable if you hear a melody in the intro");
  Check(kIntroVocalCheck, 400, 350, 100, 30, "Has vocal", "Enable if you hear a voice in the intro");
  Check(kIntroBeatsCheck, 500, 350, 80, 30, "Has beat", "Enable if you hear beats in the intro");
  Check(kBreakFadeCheck, 90, 370, 80, 30, "Fade out", "Enable if you want to fade out the break");
  Check(kBreakBassCheck, 180, 370, 80, 30, "Has bass", "Enable if you hear a bassline in the break");
  Check(kBreakMelodyCheck, 280, 370, 100, 30, "Has melody", "Enable if you hear a melody in the break");
  Check(kBreakVocalCheck, 400, 370, 100, 30, "Has vocal", "Enable if you hear a voice in the break");
  Check(kBreakBeatsCheck, 500, 370, 80, 30, "Has beat", "Enable if you hear beats in the break");
  Button(kHelpButton, 670, 10, 50, 30, "Help", false);
  HiddenField(kSkipStartField, 340, 320, 100, 30);
  HiddenField(kSkipEndField, 510, 320, 100, 30);
  Label(kMarkerCaption, 10, 643, 50, 30, "Marker");
  // The result is 0 in every case.
  return 0;
}

// This is kept out of CreateCollectionWindow because control 88 shows image DefaultSleeve, which
// must already exist when it is made. It is drawn kSleeveSize by kSleeveSize, that is 70 by 70.
void CreateSleeveImage() {
  Make(K::kImage, kSleeveImage, 440, 260, kSleeveSize, kSleeveSize, {}, 0,
       static_cast<std::int64_t>(gui::ImageHandle(DefaultSleeve)));
}

void FitListColumns() {
  // For example, a list 710 wide gives 710 / 9.3 = 76.34, rounded to 76. Nine columns of 76 take
  // 684, so 26 of the width stays unused.
  const float w = static_cast<float>(gui::GadgetWidth(kRecordList)) / 9.3f;
  const int width = static_cast<int>(NearestInt(w));
  // The loop covers the ID column and the eight added ones. A change to the column count must
  // change this 9 and the 9.3 together.
  for (int c = 0; c < 9; ++c) gui::SetListColumnWidth(kRecordList, c, width);
}

}  // namespace collection
