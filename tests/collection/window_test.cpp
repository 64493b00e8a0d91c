// CollectionWindow: every control of the window as a table, and the parts
// of the window the table cannot show (list columns, combo items, fonts,
// tooltips, the canvas ending above the buttons, no control over another).

#include <chrono>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection_fixture.h"
#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "tests/support/control_table.h"
#include "waveview/wave_view.h"

using namespace collection;
using gui::Kind;
using test_support::ExpectNothingOverlaps;

namespace {

// The window right after start-up on an empty collection.
const test_support::ControlRow kControls[] = {
    {1, Kind::kLabel, 20, 230, 30, 30, "File", true, false},
    {2, Kind::kText, 70, 230, 110, 30, "", true, false},
    {3, Kind::kButton, 190, 230, 40, 30, "...", true, false},
    {4, Kind::kText, 320, 230, 110, 30, "", true, false},
    {5, Kind::kButton, 440, 230, 40, 30, "...", true, false},
    {6, Kind::kLabel, 260, 230, 50, 30, "Sleeve", true, false},
    {7, Kind::kLabel, 20, 355, 60, 25, "INTRO:", true, false},
    {8, Kind::kLabel, 20, 376, 60, 25, "BREAK:", true, false},
    {9, Kind::kReportList, 10, 50, 710, 180, "ID", true, false},
    {10, Kind::kButton, 230, 10, 70, 30, "Delete", false, false},
    {11, Kind::kCombo, 50, 10, 100, 30, "ID", false, false},
    {12, Kind::kLabel, 10, 13, 40, 30, "Order", true, false},
    {13, Kind::kLabel, 530, 13, 120, 30, "0 Records", true, false},
    {14, Kind::kLabel, 10, 700, 300, 30, nullptr, true, false},
    {15, Kind::kButton, 160, 10, 60, 30, "Add", false, false},
    {16, Kind::kText, 330, 10, 130, 30, "", true, false},
    {17, Kind::kButton, 80, 610, 130, 30, "Zoom to selection", false, false},
    {18, Kind::kButton, 410, 610, 80, 30, "Zoom full", false, false},
    {19, Kind::kButton, 10, 610, 50, 30, "Play", false, false},
    {20, Kind::kLabel, 10, 670, 120, 30, "00:00.0000", true, false},
    {21, Kind::kButton, 180, 640, 50, 30, "Add", false, false},
    {22, Kind::kLabel, 550, 670, 80, 25, "00:00.000", true, false},
    {23, Kind::kLabel, 550, 690, 80, 25, "00:00.000", true, false},
    {24, Kind::kLabel, 450, 670, 80, 25, "00:00.000", true, false},
    {25, Kind::kLabel, 450, 690, 80, 25, "00:00.000", true, false},
    {26, Kind::kLabel, 350, 670, 80, 25, "00:00.000", true, false},
    {27, Kind::kLabel, 350, 690, 80, 25, "00:00.000", true, false},
    {28, Kind::kLabel, 350, 650, 50, 25, "Begin", true, false},
    {29, Kind::kLabel, 450, 650, 50, 25, "End", true, false},
    {30, Kind::kLabel, 550, 650, 70, 25, "Length", true, false},
    {31, Kind::kLabel, 270, 670, 70, 25, "Selection", true, false},
    {32, Kind::kLabel, 300, 690, 40, 25, "View", true, false},
    {33, Kind::kCombo, 60, 640, 110, 30, "Intro begin", false, false},
    {34, Kind::kText, 60, 430, 130, 30, "", true, true},
    {35, Kind::kText, 60, 460, 130, 30, "", true, true},
    {36, Kind::kText, 90, 450, 130, 30, "", true, true},
    {37, Kind::kText, 60, 490, 130, 30, "", true, true},
    {38, Kind::kText, 90, 420, 130, 30, "", true, true},
    {39, Kind::kEditor, 390, 450, 160, 60, "", true, true},
    {40, Kind::kEditor, 550, 460, 160, 60, "", true, true},
    {41, Kind::kText, 90, 510, 130, 30, "", true, true},
    {42, Kind::kText, 220, 500, 130, 30, "", true, true},
    {43, Kind::kCanvas, 10, 400, 710, 220, nullptr, true, false},  // 198 high, like every control
    {44, Kind::kButton, 320, 610, 80, 30, "Zoom out", false, false},
    {45, Kind::kButton, 240, 640, 60, 30, "Delete", false, false},
    {46, Kind::kButton, 460, 10, 50, 30, "Find", false, false},
    {47, Kind::kButton, 230, 610, 70, 30, "Zoom in", false, false},
    {48, Kind::kLabel, 530, 612, 40, 30, "Scale", true, false},
    {49, Kind::kTrackBar, 570, 610, 150, 30, nullptr, false, false},
    {50, Kind::kText, 240, 470, 100, 30, "", true, true},
    {51, Kind::kText, 570, 470, 100, 30, "", true, true},
    {52, Kind::kText, 280, 540, 100, 30, "", true, true},
    {53, Kind::kText, 580, 540, 100, 30, "", true, true},
    {54, Kind::kText, 390, 450, 100, 30, "", true, true},
    {55, Kind::kText, 470, 510, 100, 30, "", true, true},
    {56, Kind::kButton, 640, 670, 80, 35, "Save", false, false},
    {57, Kind::kButton, 590, 355, 130, 45, "Test transitions", true, false},
    {58, Kind::kLabel, 540, 230, 50, 30, "Genre", true, false},
    {59, Kind::kText, 610, 230, 110, 30, "", true, false},
    {60, Kind::kLabel, 20, 260, 40, 30, "Artist", true, false},
    {61, Kind::kText, 70, 260, 110, 30, "", true, false},
    {62, Kind::kText, 320, 260, 110, 30, "", true, false},
    {63, Kind::kLabel, 260, 260, 40, 30, "Title", true, false},
    {64, Kind::kLabel, 540, 260, 40, 30, "Year", true, false},
    {65, Kind::kText, 610, 260, 110, 30, "", true, false},
    {66, Kind::kLabel, 20, 290, 40, 30, "Label", true, false},
    {67, Kind::kText, 70, 290, 110, 30, "", true, false},
    {68, Kind::kLabel, 260, 290, 60, 30, "Cat.no.", true, false},
    {69, Kind::kText, 320, 290, 110, 30, "", true, false},
    {70, Kind::kLabel, 540, 290, 60, 30, "Country", true, false},
    {71, Kind::kText, 610, 290, 110, 30, "", true, false},
    {72, Kind::kText, 70, 320, 110, 30, "", true, false},
    {73, Kind::kLabel, 20, 320, 50, 25, "BPM", true, false},
    {74, Kind::kCheckBox, 90, 350, 70, 30, "Fade in", true, false},
    {75, Kind::kCheckBox, 180, 350, 80, 30, "Has bass", true, false},
    {76, Kind::kCheckBox, 280, 350, 100, 30, "Has melody", true, false},
    {77, Kind::kCheckBox, 400, 350, 100, 30, "Has vocal", true, false},
    {78, Kind::kCheckBox, 500, 350, 80, 30, "Has beat", true, false},
    {79, Kind::kCheckBox, 90, 370, 80, 30, "Fade out", true, false},
    {80, Kind::kCheckBox, 180, 370, 80, 30, "Has bass", true, false},
    {81, Kind::kCheckBox, 280, 370, 100, 30, "Has melody", true, false},
    {82, Kind::kCheckBox, 400, 370, 100, 30, "Has vocal", true, false},
    {83, Kind::kCheckBox, 500, 370, 80, 30, "Has beat", true, false},
    {84, Kind::kButton, 670, 10, 50, 30, "Help", true, false},
    {85, Kind::kText, 340, 320, 100, 30, "", true, true},
    {86, Kind::kText, 510, 320, 100, 30, "", true, true},
    {87, Kind::kLabel, 10, 643, 50, 30, "Marker", true, false},
    {88, Kind::kImage, 440, 260, 70, 70, nullptr, true, false},
};

// Uses the collection fixture unchanged; each test starts the editor itself.
class WindowTest : public CollectionTest {};

// Compares every row of kControls with the live window after start-up on an empty collection.
TEST_F(WindowTest, EveryControlOfTheTable) {
  ASSERT_TRUE(Start());
  ASSERT_NO_FATAL_FAILURE(test_support::ExpectControlTable(kControls, kCollectionWindow));
  // There is no control 89, so the table's 88 rows cover the whole window.
  EXPECT_FALSE(gui::IsGadget(89));
}

TEST_F(WindowTest, WindowListComboFontsAndTips) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(gui::GetWindowTitle(kCollectionWindow), "Orvello Collection v1.48");
  // The window's size is checked as 730 by 720.
  EXPECT_EQ(gui::WindowWidth(kCollectionWindow), 730);
  EXPECT_EQ(gui::WindowHeight(kCollectionWindow), 720);

  // Nine columns, all fitted to 710 / 9.3 = 76.3.
  const char* titles[] = {"ID", "Artist", "Title", "Label", "Cat.no.", "Country", "Year", "Genre", "BPM"};
  ASSERT_EQ(gui::CountListColumns(kRecordList), 9);
  // Each of the nine columns must carry its title and the same fitted width of 76.
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(gui::GetListColumnTitle(kRecordList, c), titles[c]);
    EXPECT_EQ(gui::GetListColumnWidth(kRecordList, c), 76);
  }
  // A wider list after the size has settled: 810 / 9.3 = 87.1.
  gui::ResizeGadget(kRecordList, gui::kIgnore, gui::kIgnore, 810, gui::kIgnore);
  FitListColumns();
  // Only the last column is checked here.
  EXPECT_EQ(gui::GetListColumnWidth(kRecordList, 8), 87);

  std::vector<std::string> order, markers;
  // Item texts are read by index, so they come back in combo order.
  for (int i = 0; i < gui::CountGadgetItems(kOrderCombo); ++i) order.push_back(gui::GetGadgetItemText(kOrderCombo, i));
  for (int i = 0; i < gui::CountGadgetItems(kMarkerKindCombo); ++i)
    markers.push_back(gui::GetGadgetItemText(kMarkerKindCombo, i));
  EXPECT_EQ(order, (std::vector<std::string>{"ID", "Artist", "Title", "Label", "Cat.no.", "Country", "Year",
                                             "Genre", "BPM"}));
  // The marker combo must list the fifteen kinds in the same order as kMarkerKindItems.
  EXPECT_EQ(markers, (std::vector<std::string>{"Intro begin", "Intro end", "Intro prestart", "Intro loop begin",
                                               "Intro loop end", "Intro beat", "Break begin", "Break end",
                                               "Break continue", "Break mute", "Break loop begin",
                                               "Break loop end", "Break beat", "Skip begin", "Skip end"}));
  // The scale track bar runs from 48 to 175.
  EXPECT_EQ(gui::GetGadgetAttribute(kScaleTrackBar, gui::Attribute::kMinimum), 48);
  EXPECT_EQ(gui::GetGadgetAttribute(kScaleTrackBar, gui::Attribute::kMaximum), 175);

  // The cursor label alone has its own font: 16 points, bold.
  const gui::Handle cursorFont = gui::GetGadgetFont(kCursorTimeLabel);
  // The cursor font must differ from every scaled font from 7 to 25 points, so ScaledFonts is
  // indexed by point size and holds at least 26 entries.
  for (int size = 7; size <= 25; ++size) EXPECT_NE(cursorFont, ScaledFonts[static_cast<size_t>(size)]);
  // Other labels, such as the artist label, use the 8-point scaled font.
  EXPECT_EQ(gui::GetGadgetFont(kArtistLabel), ScaledFonts[8]);

  EXPECT_EQ(gui::GetGadgetToolTip(kYearField), "YYYY (This field is not required)");
  EXPECT_EQ(gui::GetGadgetToolTip(kBpmField),
            "This field is not required (but correct bpm helps to automatically place start and end markers)");
  EXPECT_EQ(gui::GetGadgetToolTip(kBreakVocalCheck), "Enable if you hear a voice in the break");
  // The seven optional text fields share one tooltip, and a failure prints the gadget number.
  for (int g : {kSleeveField, kGenreField, kArtistField, kTitleField, kRecordLabelField, kCatNoField, kCountryField})
    EXPECT_EQ(gui::GetGadgetToolTip(g), "This field is not required") << g;
}

// A posted resize event must come back from WaitEvent before HandleCollectionEvent handles it.
// Handling it refits the columns to 810 / 9.3 = 87.
TEST_F(WindowTest, EventLoopFitsColumnsAfterResizingAndClosesOnYes) {
  AddSongs({SongOf("A", "T", "a.mp3")});
  ASSERT_TRUE(Start());
  gui::ResizeGadget(kRecordList, gui::kIgnore, gui::kIgnore, 810, gui::kIgnore);
  gui::PostEvent(collection::EventWaveformResized, kCollectionWindow);
  ASSERT_EQ(gui::WaitEvent(1000), collection::EventWaveformResized);
  // True here means the loop goes on.
  EXPECT_TRUE(HandleCollectionEvent(collection::EventWaveformResized));
  EXPECT_EQ(gui::GetListColumnWidth(kRecordList, 0), 87);

  gui::SetGadgetText(kTitleField, "Edited");
  // The reply is queued before the close event. The edited title brings up the unsaved-record
  // warning, and answering "yes" makes the handler return false.
  Answers({"yes"});
  gui::PostEvent(gui::kEventCloseWindow, kCollectionWindow);
  ASSERT_EQ(gui::WaitEvent(1000), gui::kEventCloseWindow);
  EXPECT_FALSE(HandleCollectionEvent(gui::kEventCloseWindow));
  // The dialog record holds kind, title, text and the chosen answer, separated by tabs.
  EXPECT_EQ(Dialogs().back(),
            "warning-yesno\tRecord data unsaved\tThis record has not yet been saved. Do you really want to quit?\tyes");
}

// Handle: posts a control event of the window and lets the loop's handling run.
void Handle(int gadget, int type) {
  // The event carries the gadget and its event type. WaitEvent must return it within one second,
  // and the handler must report that the loop goes on; a failed assertion ends this helper.
  gui::PostEvent(gui::kEventGadget, kCollectionWindow, gadget, type);
  ASSERT_EQ(gui::WaitEvent(1000), gui::kEventGadget);
  ASSERT_TRUE(HandleCollectionEvent(gui::kEventGadget));
}

TEST_F(WindowTest, ControlEventsReachTheirRecordHandlers) {
  AddSongs({SongOf("Alpha", "T", "a.mp3"), SongOf("Charlie", "T", "c.mp3"), SongOf("Bravo", "T", "b.mp3")});
  ASSERT_TRUE(Start());
  // Rows start in ID order (Alpha, Charlie, Bravo), so row 2 is Bravo.
  gui::SetGadgetState(kRecordList, 2);
  Handle(kRecordList, gui::kTypeChange);
  EXPECT_EQ(gui::GetGadgetText(kArtistField), "Bravo");
  // The search ignores case: "alpha" selects Alpha in row 0.
  gui::SetGadgetText(kSearchField, "alpha");
  Handle(kFindButton, gui::kTypeLeftClick);
  EXPECT_EQ(gui::GetGadgetState(kRecordList), 0);
  // Item 1 of the order combo sorts by artist (Alpha, Bravo, Charlie), so the second row shows id
  // 3.
  gui::SetGadgetState(kOrderCombo, 1);
  Handle(kOrderCombo, gui::kTypeChange);
  EXPECT_EQ(gui::GetGadgetItemText(kRecordList, 1, 0), "3");
  // The delete button removes one record, and the count goes from 3 to 2.
  Handle(kDeleteRecordButton, gui::kTypeLeftClick);
  EXPECT_EQ(gui::GetGadgetText(kRecordCountLabel), "2 Records");
  Handle(kAddRecordButton, gui::kTypeLeftClick);
  EXPECT_TRUE(NewRecordMode);
  // The sleeve button opens a file dialog, whose record begins with its kind and title.
  Handle(kChooseSleeveButton, gui::kTypeLeftClick);
  ASSERT_FALSE(Dialogs().empty());
  EXPECT_EQ(Dialogs().back().substr(0, 26), "open\tSelect an image file\t");
  // The timer of the save state enables "Save" only while the form differs.
  EXPECT_TRUE(gui::IsGadgetDisabled(kSaveButton));
  gui::SetGadgetText(kGenreField, "Edited");
  // A 1 ms timer drives the save-state check. The loop handles events for at most 1000 waits of
  // 100 ms, stopping once Save is enabled.
  gui::AddWindowTimer(kCollectionWindow, TimerSaveState, 1);
  for (int i = 0; i < 1000 && gui::IsGadgetDisabled(kSaveButton); ++i) {
    const int event = gui::WaitEvent(100);
    if (event != gui::kEventNone) HandleCollectionEvent(event);
  }
  EXPECT_FALSE(gui::IsGadgetDisabled(kSaveButton));
}

// SettleResize: the window's events handled as its loop does until the
// resize has settled and the view was drawn again (a minute at most, far
// more than the settling's two timer ticks take on a loaded machine).
void SettleResize() {
  // Waits in 20 ms steps against a 60 s deadline, handling each event as the window's loop would.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    const int event = gui::WaitEvent(20);
    if (event != gui::kEventNone) HandleCollectionEvent(event);
    // The first EventWaveformResized ends the wait, because by then it has been handled and the
    // view redrawn at the new size.
    if (event == collection::EventWaveformResized) return;
  }
  // Reaching the deadline without that event records a failure but lets the test go on.
  ADD_FAILURE() << "the resize did not settle";
}

// CursorTextFits: the cursor label shows a whole time text in its font.
void ExpectCursorTextFits() {
  const gui::Handle font = gui::GetGadgetFont(kCursorTimeLabel);
  // The widest cursor text and one line of the font must fit inside the label, both before and
  // after the resize.
  EXPECT_LE(gui::FontTextWidth(font, "00:00.0000"), gui::GadgetWidth(kCursorTimeLabel));
  EXPECT_LE(gui::FontLineHeight(font), gui::GadgetHeight(kCursorTimeLabel));
}

TEST_F(WindowTest, TheCanvasEndsAboveTheButtonsAndNothingOverlaps) {
  ASSERT_TRUE(Start());
  // The canvas is scaled like every control: its 220 design rows make 198,
  // ending at y 598, above the Play and zoom row at 610.
  EXPECT_EQ(GadgetRegistry[RegistryKey(kWaveformCanvas)].height, 198);
  // The canvas starts at y 400, so it ends at 400 + 198 = 598, which is 12 above the Play button's
  // 610.
  EXPECT_EQ(gui::GadgetY(kWaveformCanvas) + gui::GadgetHeight(kWaveformCanvas), 598);
  EXPECT_EQ(gui::GadgetY(kPlayButton), 610);
  // The wave view's own size must match the scaled canvas.
  EXPECT_EQ(WaveView.canvasHeight, 198);
  EXPECT_EQ(WaveView.canvasWidth, 710);
  // No two controls of the table overlap at the start size.
  ExpectNothingOverlaps(kControls);
  ExpectCursorTextFits();
  // At twice the window's height and one and a half times its width the
  // controls follow, the view takes the canvas's new size once the resize
  // has settled, and still nothing overlaps.
  gui::ResizeWindow(kCollectionWindow, gui::kIgnore, gui::kIgnore, 1095, 1440);
  SettleResize();
  // Each coordinate follows its own axis: y 400 × 2 = 800, height 198 × 2 = 396 and width 710 ×
  // 1.5 = 1065.
  EXPECT_EQ(gui::GadgetY(kWaveformCanvas), 800);
  EXPECT_EQ(gui::GadgetHeight(kWaveformCanvas), 396);
  // WaveView holds the new canvas size only because SettleResize waited for the settled resize to
  // be handled.
  EXPECT_EQ(WaveView.canvasHeight, 396);
  EXPECT_EQ(WaveView.canvasWidth, 1065);
  ExpectNothingOverlaps(kControls);
  ExpectCursorTextFits();
}

}  // namespace
