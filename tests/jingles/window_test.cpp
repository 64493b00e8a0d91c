// JinglesWindow: every control as a table, the start-up on an empty program
// folder and on a filled jingles table, and a missing jingles root.
#include <chrono>
#include <filesystem>

#include "jingles/jingles_startup.h"
#include "jingles/jingles_state.h"
#include "jingles/jingles_table.h"
#include "jingles/jingles_window.h"
#include "jingles_fixture.h"
#include "platform/gui/gui.h"
#include "tests/support/control_table.h"
#include "platform/os/sqlite_db.h"
#include "waveview/wave_view.h"

using namespace jingles;
using gui::Kind;

namespace {

// The window right after start-up on an empty table.
const test_support::ControlRow kControls[] = {
    {1, Kind::kButton, 10, 10, 60, 30, "Add", false, false},
    {2, Kind::kButton, 80, 10, 70, 30, "Delete", false, false},
    {3, Kind::kLabel, 530, 13, 120, 30, "0 Records", true, false},
    {4, Kind::kButton, 670, 10, 50, 30, "Help", true, false},
    {5, Kind::kReportList, 10, 50, 710, 330, "ID", true, false},
    {6, Kind::kLabel, 10, 360, 30, 25, "File", true, false},
    {7, Kind::kText, 40, 360, 630, 25, "", true, false},
    {8, Kind::kButton, 680, 360, 40, 25, "...", true, false},
    {9, Kind::kCanvas, 10, 400, 710, 220, nullptr, true, false},
    {10, Kind::kButton, 10, 610, 50, 30, "Play", false, false},
    {11, Kind::kButton, 80, 610, 130, 30, "Zoom to selection", false, false},
    {12, Kind::kButton, 230, 610, 70, 30, "Zoom in", false, false},
    {13, Kind::kButton, 320, 610, 80, 30, "Zoom out", false, false},
    {14, Kind::kButton, 410, 610, 80, 30, "Zoom full", false, false},
    {15, Kind::kLabel, 530, 612, 40, 30, "Scale", true, false},
    {16, Kind::kTrackBar, 570, 610, 150, 30, nullptr, false, false},
    {17, Kind::kLabel, 10, 643, 50, 30, "Marker", true, false},
    {18, Kind::kCombo, 60, 640, 110, 30, "Continue", false, false},
    {19, Kind::kButton, 180, 640, 50, 30, "Add", false, false},
    {20, Kind::kButton, 240, 640, 60, 30, "Delete", false, false},
    {21, Kind::kText, 60, 430, 130, 25, "", true, true},
    {22, Kind::kLabel, 350, 650, 50, 30, "Begin", true, false},
    {23, Kind::kLabel, 450, 650, 50, 30, "End", true, false},
    {24, Kind::kLabel, 550, 650, 70, 30, "Length", true, false},
    {25, Kind::kLabel, 270, 670, 70, 30, "Selection", true, false},
    {26, Kind::kLabel, 300, 690, 40, 30, "View", true, false},
    {27, Kind::kLabel, 350, 670, 80, 30, "00:00.000", true, false},
    {28, Kind::kLabel, 450, 670, 80, 30, "00:00.000", true, false},
    {29, Kind::kLabel, 550, 670, 80, 30, "00:00.000", true, false},
    {30, Kind::kLabel, 350, 690, 80, 30, "00:00.000", true, false},
    {31, Kind::kLabel, 450, 690, 80, 30, "00:00.000", true, false},
    {32, Kind::kLabel, 550, 690, 80, 30, "00:00.000", true, false},
    {33, Kind::kLabel, 10, 670, 120, 30, "00:00.0000", true, false},
    {34, Kind::kButton, 640, 670, 80, 35, "Save", false, false},
    {35, Kind::kLabel, 10, 700, 300, 30, nullptr, true, false},
};

// The fixture adds nothing to JinglesTest, and each test starts the window itself through Start or
// StartJingles, so a test can first set up the folder or the table.
class JinglesWindowTest : public JinglesTest {};

// Compares every row of kControls with the live window after Start, then checks what the table
// cannot hold: that no 36th control exists, the title, the list's two columns and the marker
// combo's single item.
TEST_F(JinglesWindowTest, EveryControlOfTheTable) {
  ASSERT_TRUE(Start());
  ASSERT_NO_FATAL_FAILURE(test_support::ExpectControlTable(kControls, kJinglesWindow));
  EXPECT_FALSE(gui::IsGadget(36));
  EXPECT_EQ(gui::GetWindowTitle(kJinglesWindow), "Orvello Jingles v1.48");
  ASSERT_EQ(gui::CountListColumns(kJingleList), 2);
  EXPECT_EQ(gui::GetListColumnTitle(kJingleList, 1), "Filename");
  EXPECT_EQ(gui::GetListColumnWidth(kJingleList, 0), 50);
  EXPECT_EQ(gui::GetListColumnWidth(kJingleList, 1), 655);
  ASSERT_EQ(gui::CountGadgetItems(kMarkerCombo), 1);
  EXPECT_EQ(gui::GetGadgetItemText(kMarkerCombo, 0), "Continue");
  // The "..." button and the File field do not overlap the list or each other.
  EXPECT_GE(gui::GadgetY(kChooseFileButton), gui::GadgetY(kJingleList) + gui::GadgetHeight(kJingleList));
  EXPECT_LT(gui::GadgetX(kFileField) + gui::GadgetWidth(kFileField), gui::GadgetX(kChooseFileButton));
}

// Checks the canvas's bottom edge, the height the WaveView keeps for itself, that no two controls
// overlap and that the widest cursor time fits its label, first at start-up and again after a
// resize.
TEST_F(JinglesWindowTest, TheCanvasEndsAboveTheButtonsAndNothingOverlaps) {
  ASSERT_TRUE(Start());
  // The canvas is scaled like every control: its 220 design rows make 198,
  // ending at y 598, above the Play and zoom row at 610.
  EXPECT_EQ(gui::GadgetY(kWaveformCanvas) + gui::GadgetHeight(kWaveformCanvas), 598);
  EXPECT_EQ(gui::GadgetY(kPlayButton), 610);
  EXPECT_EQ(WaveView.canvasHeight, 198);
  test_support::ExpectNothingOverlaps(kControls);
  // The label must hold the ten-character time in the font it really uses, not only in its design
  // width.
  const gui::Handle font = gui::GetGadgetFont(kCursorTimeLabel);
  EXPECT_LE(gui::FontTextWidth(font, "00:00.0000"), gui::GadgetWidth(kCursorTimeLabel));
  // Resized, the view takes the canvas's new size once the size has settled.
  gui::ResizeWindow(kJinglesWindow, gui::kIgnore, gui::kIgnore, 1095, 1440);
  bool settled = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits in 20 ms steps for at most 60 s and passes each real event to HandleJinglesEvent before
  // testing it, so the resize handler has already run when EventWaveformResized ends the loop.
  while (!settled && std::chrono::steady_clock::now() < until) {
    const int event = gui::WaitEvent(20);
    if (event != gui::kEventNone) HandleJinglesEvent(event);
    settled = event == EventWaveformResized;
  }
  // If the loop ran out of time instead, the size checks below would read the values from before
  // the resize.
  ASSERT_TRUE(settled);
  // 396 is twice the 198 seen before the resize.
  EXPECT_EQ(WaveView.canvasHeight, 396);
  EXPECT_EQ(WaveView.canvasWidth, 1065);
  test_support::ExpectNothingOverlaps(kControls);
  EXPECT_LE(gui::FontTextWidth(gui::GetGadgetFont(kCursorTimeLabel), "00:00.0000"),
            gui::GadgetWidth(kCursorTimeLabel));
}

// On a folder with no database, Start creates one that holds only the jingles table, and leaves
// the window in new-record mode with no row selected.
TEST_F(JinglesWindowTest, EmptyFolderCreatesTheTableAndStartsWithANewJingle) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(std::filesystem::exists(database_));
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kReadOnly));
  os::SqliteStatement st;
  // group_concat joins the SQL of every schema object except SQLite's internal ones with ';', so
  // any extra table or index would make the text differ from kCreateJinglesTableSql.
  ASSERT_TRUE(st.Prepare(db, "SELECT group_concat(sql, ';') FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"));
  ASSERT_EQ(st.Step(), os::StepResult::kRow);
  EXPECT_EQ(st.ColumnText(0), kCreateJinglesTableSql);
  EXPECT_EQ(Text(kRecordCountLabel), "0 Records");
  EXPECT_EQ(RecordCount, 0);
  EXPECT_TRUE(NewRecordMode);
  // In new-record mode Add is disabled, as in the first row of kControls.
  EXPECT_FALSE(Enabled(kAddJingleButton));
  // -1 means no row is selected; compare the 0 in the next test, where start-up selects the first
  // row.
  EXPECT_EQ(gui::GetGadgetState(kJingleList), -1);
  // No box was shown during start-up.
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(JinglesWindowTest, ListShowsIdsAndBaseNamesAndTheFirstJingle) {
  // The stored names hold escape pairs. The doubled backslash separates a folder from the file
  // name, and a backslash before a quote stands for the quote alone, as the expected rows below
  // show.
  AddJingles({{"intro.wav", ""}, {"Station\\\\id two.final.wav", "00.00.5000"}, {"a\\\"quote\\\".wav", ""}});
  ASSERT_TRUE(Start());
  // The base name without folder and extension, as the user named the file.
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"1|intro", "2|id two.final", "3|a\"quote\""}));
  EXPECT_EQ(Text(kRecordCountLabel), "3 Records");
  // With rows present, start-up selects row 0, so the File field shows that row's stored name
  // after root_.
  EXPECT_EQ(gui::GetGadgetState(kJingleList), 0);
  EXPECT_FALSE(NewRecordMode);
  EXPECT_EQ(Text(kFileField), root_ + "intro.wav");
  EXPECT_TRUE(Enabled(kAddJingleButton));
  EXPECT_TRUE(Enabled(kDeleteJingleButton));
  EXPECT_TRUE(Enabled(kSaveButton));
  EXPECT_TRUE(Dialogs().empty());
}

// Without a jingles root, StartJingles returns before it creates any gadget or the database file.
TEST_F(JinglesWindowTest, MissingJinglesRootStopsBeforeTheWindow) {
  std::filesystem::remove_all(jingles_);
  EXPECT_EQ(StartJingles(app_, AudioStart::kSkip), StartOutcome::kJinglesPathMissing);
  EXPECT_FALSE(gui::IsGadget(kJingleList));
  EXPECT_FALSE(std::filesystem::exists(database_));
}

}  // namespace
