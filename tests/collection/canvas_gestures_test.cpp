// The canvas gestures as a user makes them: Qt mouse, wheel and key events on
// the canvas widget with the pointer placed over it, fetched and handled by
// the editor's own event handling.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/QTest>

#include "collection/collection_startup.h"
#include "collection/canvas_gestures.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_drawing.h"
#include "collection/marker_rules.h"
#include "collection/song_markers.h"
#include "common/time_text.h"
#include "marker_fixture.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

using namespace collection;

namespace {

class GestureTest : public MarkerTest {
 protected:
  QWidget* Canvas() { return reinterpret_cast<QWidget*>(gui::GadgetHandle(kWaveformCanvas)); }
  std::string At(std::int64_t column) {
    const HSTREAM s = WaveView.decodeStream;
    return FormatTime(BytesToSeconds(s, SecondsToBytes(s, LabelTime(WaveLabel::ViewBegin)) +
                                            WaveView.bytesPerColumn * column));
  }
  // Pointer: the pointer over canvas column x, row 100.
  QPoint Pointer(int x) {
    const QPoint p(x, 100);
    QCursor::setPos(Canvas()->mapToGlobal(p));
    return p;
  }
  void Mouse(QEvent::Type type, Qt::MouseButton button, int x) {
    const QPoint p = Pointer(x);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(p), Canvas()->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(Canvas(), &e);
    Handle();
  }
  void Click(Qt::MouseButton button, int x) {
    Mouse(QEvent::MouseButtonPress, button, x);
    Mouse(QEvent::MouseButtonRelease, button, x);
  }
  void DoubleClick(Qt::MouseButton button, int x) {
    Click(button, x);
    Mouse(QEvent::MouseButtonDblClick, button, x);
    Mouse(QEvent::MouseButtonRelease, button, x);
  }
  void Wheel(int x, int angle) {
    const QPoint p = Pointer(x);
    QWheelEvent e(QPointF(p), Canvas()->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Canvas(), &e);
    Handle();
  }
  void Space(int x) {
    Pointer(x);
    QTest::keyClick(Canvas(), Qt::Key_Space);
    Handle();
  }
  // Handle: every queued event through the editor's handling, as its loop does.
  void Handle() {
    while (int kind = gui::PollEvent()) HandleCollectionEvent(kind);
  }
  std::string Label(int gadget) { return gui::GetGadgetText(gadget); }

  // Sections and loops at known columns of the full view of a 300 s file.
  void MarkSong() {
    Set(kIntroStartField, At(20));
    Set(kIntroEndField, At(60));
    Set(kIntroLoopStartField, At(30));
    Set(kIntroLoopEndField, At(40));
    Set(kBreakStartField, At(400));
    Set(kBreakEndField, At(450));
    Set(kBreakLoopStartField, At(410));
    Set(kBreakLoopEndField, At(430));
    DrawAllMarkers(ImageWaveform);
  }
};

TEST_F(GestureTest, DoubleClicksSelectTheLoopTheSectionOrUpToTheNextMarker) {
  StartWithSong(300.0);
  MarkSong();
  struct Case {
    Qt::MouseButton button;
    int column;
    std::string begin, end;
  };
  const Case cases[] = {
      {Qt::LeftButton, 35, At(30), At(40)},     // inside the intro loop: exactly the loop
      {Qt::RightButton, 35, At(30), At(40)},
      {Qt::LeftButton, 50, At(20), At(60)},     // in the intro, outside its loop: the intro
      {Qt::LeftButton, 420, At(410), At(430)},  // the break loop
      {Qt::LeftButton, 200, At(60), At(200)},   // between intro end and break begin
      {Qt::RightButton, 200, At(200), At(400)},
      {Qt::RightButton, 500, At(500), At(500)},  // nothing after the break end: no selection
  };
  for (const Case& c : cases) {
    DoubleClick(c.button, c.column);
    const bool selected = c.begin != c.end;
    EXPECT_EQ(Label(kSelectionBeginLabel), selected ? c.begin : "00:00.0000") << c.column;
    EXPECT_EQ(Label(kSelectionEndLabel), selected ? c.end : "00:00.0000") << c.column;
    EXPECT_EQ(Label(kCursorTimeLabel), c.begin) << c.column;
    Click(Qt::LeftButton, 700);  // clears the selection
  }
}

TEST_F(GestureTest, RightClickInsideALoopAsksItsRepeatCount) {
  StartWithSong(300.0);
  MarkSong();
  Answers({"3"});
  Click(Qt::RightButton, 35);  // the cursor is at 0: outside both loops
  EXPECT_TRUE(Dialogs().empty());
  Click(Qt::LeftButton, 420);
  Click(Qt::RightButton, 100);  // the cursor, not the pointer, decides
  EXPECT_EQ(Label(kBreakLoopRepeatField), "3");
  EXPECT_EQ(Label(kSelectionBeginLabel), At(410));
  EXPECT_EQ(Label(kSelectionEndLabel), At(430));
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0].substr(0, 17), "input\tbreak loop\t");
}

TEST_F(GestureTest, PointerMovesShowTheTimeAndDragsSelect) {
  StartWithSong(300.0);
  Mouse(QEvent::MouseMove, Qt::NoButton, 300);
  EXPECT_EQ(gui::GetGadgetToolTip(kWaveformCanvas), At(300));
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, 100);
  Mouse(QEvent::MouseMove, Qt::LeftButton, 150);
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, 150);
  Mouse(QEvent::MouseMove, Qt::NoButton, 250);  // released: no longer extends
  EXPECT_EQ(Label(kSelectionBeginLabel), At(100));
  EXPECT_EQ(Label(kSelectionEndLabel), At(150));
  EXPECT_EQ(gui::GetGadgetToolTip(kWaveformCanvas), At(250));
}

// The canvas keeps the pointer while its button is held, so the moves and the
// release beside it come to the canvas: the drag ends at the view's edge, and
// once released the pointer coming back selects nothing more.
TEST_F(GestureTest, ADragOutOfTheCanvasEndsAtTheViewsBeginOrEnd) {
  StartWithSong(300.0);
  const struct {
    const char* name;
    int moveTo;     // the last move with the button held
    int releaseAt;  // where the button comes up
    int from, to;   // the selection's columns
  } cases[] = {
      {"left", -20, -20, 0, 300},
      {"right", 740, 760, 300, 710},
      {"released left of the canvas", 350, -5, 0, 300},
      {"released right of it", 250, 900, 300, 710},
  };
  // The edges are the view's own times: its end lies a part of a column after column
  // 710 begins.
  auto edge = [this](int column) {
    return column == 0 ? Label(kViewBeginLabel) : column == 710 ? Label(kViewEndLabel) : At(column);
  };
  ASSERT_NE(At(710), Label(kViewEndLabel));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, 300);
    Mouse(QEvent::MouseMove, Qt::LeftButton, c.moveTo);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, c.releaseAt);
    EXPECT_EQ(WaveView.selectDragging, 0);
    EXPECT_EQ(Label(kSelectionBeginLabel), edge(c.from));
    EXPECT_EQ(Label(kSelectionEndLabel), edge(c.to));
    EXPECT_EQ(Label(kCursorTimeLabel), edge(c.from));
    Mouse(QEvent::MouseMove, Qt::NoButton, 400);
    Mouse(QEvent::MouseMove, Qt::NoButton, 500);
    EXPECT_EQ(Label(kSelectionBeginLabel), edge(c.from)) << "moving back changes nothing";
    EXPECT_EQ(Label(kSelectionEndLabel), edge(c.to));
    Click(Qt::LeftButton, 600);
    Click(Qt::LeftButton, 600);  // the cursor's column again: no selection
  }
}

TEST_F(GestureTest, TheWheelZoomsWhereItMay) {
  StartWithSong(300.0);
  const std::string fullEnd = Label(kViewEndLabel);
  Wheel(300, -120);  // towards the user, whole file in view: nothing
  EXPECT_EQ(Label(kViewEndLabel), fullEnd);
  EXPECT_EQ(Label(kViewBeginLabel), "00:00.0000");
  Click(Qt::LeftButton, 355);
  Wheel(355, 120);
  EXPECT_NE(Label(kViewEndLabel), fullEnd);
  Wheel(355, -120);
  EXPECT_EQ(Label(kViewEndLabel), fullEnd);
  // A fast flick of two notches towards the user zooms out as one does.
  Wheel(355, 240);
  const std::string twiceIn = Label(kViewLengthLabel);
  EXPECT_NE(Label(kViewEndLabel), fullEnd);
  Wheel(355, -240);
  EXPECT_NE(Label(kViewLengthLabel), twiceIn);
  EXPECT_EQ(Label(kViewEndLabel), fullEnd);
}

TEST_F(GestureTest, SpaceStartsThePreviewOutsideTheSkipRangeOnly) {
  StartWithSong(300.0);
  Set(kIntroStartField, At(20));
  Set(kIntroEndField, At(60));
  Set(kBreakStartField, At(400));
  Set(kBreakEndField, At(450));
  Set(kSkipStartField, At(200));
  Set(kSkipEndField, At(250));
  Space(200);  // the pointer exactly on the skip begin
  EXPECT_EQ(Label(kPlayButton), "Play");
  Space(249);
  EXPECT_EQ(Label(kPlayButton), "Play");
  Space(100);
  EXPECT_EQ(Label(kPlayButton), "Stop");
  Space(220);  // a running preview stops wherever the pointer is
  EXPECT_EQ(Label(kPlayButton), "Play");
}

TEST_F(GestureTest, EventsOutsideTheColumnsOrWithoutAFileDoNothing) {
  StartWithSong(300.0);
  MarkSong();
  gui::SetGadgetToolTip(kWaveformCanvas, "");
  OnCanvasEventAt(gui::kTypeLeftDoubleClick, 711);
  OnCanvasEventAt(gui::kTypeLeftDoubleClick, -1);
  EXPECT_EQ(Label(kSelectionLengthLabel), "00:00.0000");
  EXPECT_EQ(gui::GetGadgetToolTip(kWaveformCanvas), "");
  Set(kFileField, "");
  Click(Qt::LeftButton, 35);
  DoubleClick(Qt::LeftButton, 35);
  EXPECT_EQ(Label(kCursorTimeLabel), "00:00.0000");
  EXPECT_EQ(Label(kSelectionLengthLabel), "00:00.0000");
  EXPECT_EQ(gui::GetGadgetToolTip(kWaveformCanvas), "");
}

}  // namespace
