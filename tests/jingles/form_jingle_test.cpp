// The jingle the form shows is the only one that Save and Delete act on,
// whatever the user did to the list before; the view drops a file the form
// no longer names. Every case runs as user actions (control events handled as
// the editor's loop handles them) and checks the whole stored table.
#include <filesystem>
#include <functional>

#include "common/audio_library.h"
#include "jingles/jingle_list.h"
#include "jingles/jingles_startup.h"
#include "jingles/jingles_state.h"
#include "jingles/jingles_window.h"
#include "jingles_fixture.h"
#include "platform/gui/gui.h"
#include "tests/support/canvas_input.h"
#include "common/time_text.h"
#include "waveview/wave_view_state.h"

namespace fs = std::filesystem;
using namespace jingles;

namespace {

class FormJingleTest : public JinglesTest {
 protected:
  void Handle() {
    while (int event = gui::PollEvent()) HandleJinglesEvent(event);
  }
  // Press: the user presses an enabled control.
  void Press(int gadget) {
    ASSERT_TRUE(Enabled(gadget)) << "control " << gadget << " cannot be pressed";
    gui::PostEvent(gui::kEventGadget, kJinglesWindow, gadget, gui::kTypeLeftClick);
    Handle();
  }
  // Click: the user selects a list row.
  void Click(int row) {
    gui::SetGadgetState(kJingleList, row);
    gui::PostEvent(gui::kEventGadget, kJinglesWindow, kJingleList, gui::kTypeChange);
    Handle();
  }
  // Mouse: a mouse event on the canvas at column x, handled by the editor.
  void Mouse(QEvent::Type type, int x, Qt::MouseButtons held) {
    test_support::CanvasMouse(kWaveformCanvas, type, x, 60, held);
    Handle();
  }
  void CanvasClick(int x) {
    Mouse(QEvent::MouseButtonPress, x, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, x, Qt::NoButton);
  }
  // ColumnTime: the time text of a column's first frame in the view.
  std::string ColumnTime(std::int64_t column) {
    const HSTREAM s = WaveView.decodeStream;
    return FormatTime(BytesToSeconds(s, SecondsToBytes(s, LabelTime(WaveLabel::ViewBegin)) +
                                            WaveView.bytesPerColumn * column));
  }
};

TEST_F(FormJingleTest, NoSequenceOfClicksWritesAJingleOtherThanTheShownOne) {
  struct Sequence {
    const char* name;
    std::function<void()> steps;          // what the user does before deleting the continue point
    std::string shown;                    // the file of the jingle the form must then show
    std::string shownId;                  // and its id
    std::vector<std::string> storedAfter; // the whole table after the save
  };
  const Sequence sequences[] = {
      {"Delete, then the row that moved up",
       [&] {
         Press(kDeleteJingleButton);
         Click(0);
       },
       "b.wav", "2", {"2|b.wav|", "3|c.wav|00.00.500"}},
      {"Add, choose, Save, then row 0",
       [&] {
         Press(kAddJingleButton);
         Answers({Wav("new.wav", 1.0)});
         Press(kChooseFileButton);
         Press(kSaveButton);
         Click(0);
       },
       "a.wav", "1", {"1|a.wav|", "2|b.wav|00.00.500", "3|c.wav|00.00.500", "4|new.wav|"}},
      {"row 2, then row 0",
       [&] {
         Click(2);
         Click(0);
       },
       "a.wav", "1", {"1|a.wav|", "2|b.wav|00.00.500", "3|c.wav|00.00.500"}},
  };
  for (const Sequence& q : sequences) {
    SCOPED_TRACE(q.name);
    fs::remove(database_);
    Answers({});
    // "Top of the Hour" and the others each with a continue point.
    AddJingles({{"a.wav", "00.00.500"}, {"b.wav", "00.00.500"}, {"c.wav", "00.00.500"}});
    ASSERT_TRUE(Start());
    ASSERT_EQ(StoredRows(), (std::vector<std::string>{"1|a.wav|00.00.500", "2|b.wav|00.00.500", "3|c.wav|00.00.500"}));

    q.steps();
    EXPECT_EQ(Text(kFileField), root_ + q.shown) << "the form shows the jingle the user chose";
    EXPECT_EQ(SelectedJingleId(), q.shownId) << "the list shows the form's row";
    // The user deletes the continue point of the shown jingle and saves.
    Press(kDeleteMarkerButton);
    Press(kSaveButton);
    EXPECT_EQ(StoredRows(), q.storedAfter);

    CloseJingles(AudioStart::kSkip);
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  }
}

TEST_F(FormJingleTest, AMissingFileShowsNothingOfTheFileBefore) {
  AddJingles({{"a.wav", "00.00.500"}, {"gone.wav", "00.00.250"}});
  fs::remove(jingles_ / "gone.wav");
  ASSERT_TRUE(Start());
  ASSERT_NE(WaveView.decodeStream, 0u) << "the first jingle's waveform is shown";
  Click(1);
  ASSERT_FALSE(Dialogs().empty());
  EXPECT_EQ(Dialogs().back(), "error\tFile not found\t" + root_ + "gone.wav does not exist.\tcancel");
  test_support::ExpectViewHoldsNoFile();
  // A click on the canvas brings none of the file before back, and no marker
  // can be placed on it.
  CanvasClick(300);
  test_support::ExpectViewHoldsNoFile();
  EXPECT_EQ(Text(kCursorTimeLabel), "00:00.0000");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"1|a.wav|00.00.500", "2|gone.wav|00.00.250"}));
}

TEST_F(FormJingleTest, DeletingTheLastJingleOrAddingDuringAPreviewLeavesNoFileInTheView) {
  const struct {
    const char* name;
    std::vector<Jingle> jingles;
    int press;
  } cases[] = {{"Delete the last jingle", {{"a.wav", ""}}, kDeleteJingleButton},
               {"Add during a preview", {{"a.wav", ""}, {"b.wav", ""}}, kAddJingleButton}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(database_);
    AddJingles(c.jingles);
    ASSERT_TRUE(Start());
    // From a cursor inside the file: the stop puts it back on its column
    // while the file goes, and the empty form shows the cursor at the start.
    CanvasClick(300);
    ASSERT_NE(Text(kCursorTimeLabel), "00:00.0000");
    Press(kPlayButton);
    ASSERT_EQ(Text(kPlayButton), "Stop");

    Press(c.press);
    test_support::ExpectViewHoldsNoFile();
    EXPECT_EQ(Text(kCursorTimeLabel), "00:00.0000");
    EXPECT_TRUE(NewRecordMode);
    EXPECT_FALSE(Enabled(kSaveButton));
    EXPECT_EQ(gui::GetGadgetState(kJingleList), -1);
    EXPECT_EQ(LastListRow, -1);

    CloseJingles(AudioStart::kSkip);
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  }
}

// Deleting a jingle that is not the last during its preview stops the
// preview, as deleting the last one does: nothing of the deleted jingle
// plays on over the form.
TEST_F(FormJingleTest, DeletingAJingleDuringItsPreviewStopsIt) {
  AddJingles({{"a.wav", ""}, {"b.wav", ""}});
  ASSERT_TRUE(Start());
  CanvasClick(300);
  const std::string cursor = Text(kCursorTimeLabel);
  Press(kPlayButton);
  ASSERT_EQ(Text(kPlayButton), "Stop");
  Press(kDeleteJingleButton);
  EXPECT_EQ(Text(kPlayButton), "Play");
  EXPECT_NE(BASS_ChannelIsActive(WaveView.playStream), BASS_ACTIVE_PLAYING);
  EXPECT_EQ(Text(kCursorTimeLabel), cursor) << "the cursor is back on its column";
  EXPECT_EQ(StoredRows(), std::vector<std::string>{"2|b.wav|"});
}

// The canvas keeps the pointer while its button is held: the moves and the
// release beside it end the drag at the view's edge, and once released the
// pointer coming back selects nothing more.
TEST_F(FormJingleTest, ADragOutOfTheCanvasEndsAtTheViewsBeginOrEnd) {
  AddJingles({{"a.wav", ""}});
  ASSERT_TRUE(Start());
  const struct {
    const char* name;
    int moveTo, releaseAt;
    int from, to;
  } cases[] = {{"left", -20, -20, 0, 300}, {"right", 740, 760, 300, 710}};
  // The edges are the view's own times: its end lies a part of a column after column
  // 710 begins.
  auto edge = [this](int column) {
    return column == 0 ? Text(kViewBeginLabel) : column == 710 ? Text(kViewEndLabel) : ColumnTime(column);
  };
  ASSERT_NE(ColumnTime(710), Text(kViewEndLabel));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mouse(QEvent::MouseButtonPress, 300, Qt::LeftButton);
    Mouse(QEvent::MouseMove, c.moveTo, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, c.releaseAt, Qt::NoButton);
    EXPECT_EQ(WaveView.selectDragging, 0);
    EXPECT_EQ(Text(kSelectionBeginLabel), edge(c.from));
    EXPECT_EQ(Text(kSelectionEndLabel), edge(c.to));
    Mouse(QEvent::MouseMove, 400, Qt::NoButton);
    EXPECT_EQ(Text(kSelectionBeginLabel), edge(c.from)) << "moving back changes nothing";
    EXPECT_EQ(Text(kSelectionEndLabel), edge(c.to));
    CanvasClick(600);
    CanvasClick(600);
  }
}

}  // namespace
