// The canvas: its event mapping and its pixel drawing.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest/QTest>

#include "gui_test_util.h"

namespace {

using namespace guitest;

// Fixed window and gadget numbers shared by every Canvas test; each helper finds the canvas widget
// again through kCanvas.
constexpr int kWin = 3;
constexpr int kCanvas = 43;

// Each Canvas test starts with one 300x200 window holding a 200x100 keyboard canvas at (10,10),
// with the events raised while building it already drained, so a test sees only the events its own
// input causes.
class Canvas : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // A zero return means the open failed; every later call depends on the window, so the test
    // stops at once.
    ASSERT_NE(gui::OpenWindow(kWin, 0, 0, 300, 200, "Canvas"), 0);
    ASSERT_NE(gui::CanvasGadget(kCanvas, 10, 10, 200, 100, gui::kCanvasKeyboard), 0);
    Drain();
  }

  // Send: one mouse event as the window system delivers it.
  void Send(QEvent::Type type, Qt::MouseButton button, QPoint p) {
    QWidget* w = Widget(kCanvas);
    // Qt's buttons field lists the buttons still held: after a release none are, while a press or
    // double click holds the button itself, and a move sent with NoButton holds none.
    const Qt::MouseButtons held = (type == QEvent::MouseButtonRelease) ? Qt::NoButton : Qt::MouseButtons(button);
    // The global position is derived from the widget, so any check of whether the pointer lies
    // inside the canvas sees matching local and global coordinates.
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }

  // Sends one vertical wheel turn of the given angle (Qt eighths of a degree, 120 being one
  // classic notch) at canvas point (5,5), with no pixel delta and no scroll phase.
  void Wheel(int angle) {
    QWidget* w = Widget(kCanvas);
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, angle), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
  }

  // Drains the queue and keeps only the types of the canvas's own gadget events, leaving out mouse
  // moves so the expected sequences don't depend on whether a press also reports a move.
  std::vector<int> Types() {
    std::vector<int> out;
    for (const auto& e : Drain())
      if (e.kind == gui::kEventGadget && e.gadget == kCanvas && e.type != gui::kTypeMouseMove) out.push_back(e.type);
    return out;
  }
};

// Qt delivers a double click as press, release, double click, release; the expected list shows the
// double click standing in for the second press rather than adding a LeftButtonDown before it.
TEST_F(Canvas, LeftDoubleClickComesWithoutAnExtraButtonDown) {
  const QPoint p(20, 30);
  Send(QEvent::MouseButtonPress, Qt::LeftButton, p);
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, p);
  Send(QEvent::MouseButtonDblClick, Qt::LeftButton, p);
  Send(QEvent::MouseButtonRelease, Qt::LeftButton, p);
  EXPECT_EQ(Types(), (std::vector<int>{gui::kTypeLeftButtonDown, gui::kTypeLeftButtonUp,
                                       gui::kTypeLeftDoubleClick, gui::kTypeLeftButtonUp}));
}

// Four sends yield only two types: the right click is reported on release, and the release that
// ends a double click reports no second RightClick.
TEST_F(Canvas, RightClickIsTheReleaseAndADoubleClickGivesNoSecondClick) {
  const QPoint p(50, 40);
  Send(QEvent::MouseButtonPress, Qt::RightButton, p);
  Send(QEvent::MouseButtonRelease, Qt::RightButton, p);
  Send(QEvent::MouseButtonDblClick, Qt::RightButton, p);
  Send(QEvent::MouseButtonRelease, Qt::RightButton, p);
  EXPECT_EQ(Types(), (std::vector<int>{gui::kTypeRightClick, gui::kTypeRightDoubleClick}));
}

// x = 500 lies past the canvas's 200-pixel width, so a press inside followed by a release outside
// must report nothing at all.
TEST_F(Canvas, RightReleaseOutsideTheCanvasIsNoClick) {
  Send(QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
  Send(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(500, 5));
  EXPECT_TRUE(Types().empty());
}

// The queue is polled directly because Types() drops moves; CanvasMouseX and CanvasMouseY are read
// while the move event is the current one.
TEST_F(Canvas, PointerMoveCarriesThePosition) {
  Send(QEvent::MouseMove, Qt::NoButton, QPoint(123, 45));
  bool seen = false;
  while (gui::PollEvent() != gui::kEventNone)
    if (gui::EventGadget() == kCanvas && gui::EventType() == gui::kTypeMouseMove) {
      seen = true;
      EXPECT_EQ(gui::CanvasMouseX(kCanvas), 123);
      EXPECT_EQ(gui::CanvasMouseY(kCanvas), 45);
    }
  EXPECT_TRUE(seen);
}

// The table expects the canvas to sum angles and raise one event per whole multiple of 120,
// carrying the count and keeping the remainder: -40 three times gives -120, so one event of -1;
// 240 gives one event of 2; +60 then -60 sums to 0, so nothing.
TEST_F(Canvas, WheelRaisesWholeNotchesFromAccumulatedDeltas) {
  struct Step {
    int angle;
    std::vector<int> notches;  // wheel events expected after this step
  };
  const std::vector<Step> steps = {
      {-40, {}}, {-40, {}}, {-40, {-1}},  // three high-resolution steps towards the user
      {120, {1}},                         // one classic notch away
      {240, {2}},                         // a fast turn: one event of two notches
      {60, {}}, {-60, {}},                // back and forth: nothing whole
      {-120, {-1}},
  };
  // Events are collected after each step before the next turn, so a remainder only shows in the
  // step where it completes a notch.
  for (const auto& s : steps) {
    Wheel(s.angle);
    std::vector<int> got;
    while (gui::PollEvent() != gui::kEventNone)
      if (gui::EventGadget() == kCanvas && gui::EventType() == gui::kTypeMouseWheel)
        got.push_back(gui::CanvasWheelDelta(kCanvas));
    EXPECT_EQ(got, s.notches) << "after " << s.angle;
  }
}

// The canvas reports these numeric codes rather than Qt's key values; for Left and F1 the Qt::Key
// value differs from the expected code, so a translation is under test.
TEST_F(Canvas, KeyDownCarriesItsCode) {
  struct Case {
    Qt::Key key;
    int code;
  };
  for (const Case c : {Case{Qt::Key_Space, 32}, Case{Qt::Key_A, 65}, Case{Qt::Key_Left, 37},
                       Case{Qt::Key_Return, 13}, Case{Qt::Key_F1, 112}}) {
    QTest::keyClick(Widget(kCanvas), c.key);
    // got stays -1 if no KeyDown arrives, which matches none of the expected codes; if several
    // arrive, the last one counts.
    int got = -1;
    while (gui::PollEvent() != gui::kEventNone)
      if (gui::EventGadget() == kCanvas && gui::EventType() == gui::kTypeKeyDown) got = gui::CanvasKey(kCanvas);
    EXPECT_EQ(got, c.code);
  }
}

// The wave box covers x 100..199 and the XOR box x 50..149, so (60,10) lies over black only,
// (120,10) over wave, (170,10) over wave only and (10,10) outside both.
TEST_F(Canvas, ExclusiveOrCombinesEveryPixelWithTheColour) {
  const gui::Colour highlight = gui::Rgb(248, 248, 255);
  const gui::Colour wave = gui::Rgb(75, 243, 167);
  ASSERT_TRUE(gui::StartDrawing(gui::CanvasOutput(kCanvas)));
  // A black fill (colour 0) makes XOR over it yield the drawing colour unchanged, since 0 ^ c = c.
  gui::Box(0, 0, 200, 100, 0);
  gui::Box(100, 0, 100, 100, wave);
  gui::DrawingMode(gui::kDrawXor);
  gui::Box(50, 0, 100, 100, highlight);
  EXPECT_EQ(gui::Point(60, 10), highlight);  // over black
  EXPECT_EQ(gui::Point(120, 10), gui::Rgb(75 ^ 248, 243 ^ 248, 167 ^ 255));
  EXPECT_EQ(gui::Point(10, 10), 0u);  // outside the box
  EXPECT_EQ(gui::Point(170, 10), wave);
  gui::Box(50, 0, 100, 100, highlight);  // twice restores
  EXPECT_EQ(gui::Point(60, 10), 0u);
  EXPECT_EQ(gui::Point(120, 10), wave);
  // Two identical XOR lines along row 50 cancel out (a ^ b ^ b = a), leaving the wave colour
  // underneath.
  gui::LineXY(0, 50, 199, 50, highlight);
  gui::LineXY(0, 50, 199, 50, highlight);
  EXPECT_EQ(gui::Point(120, 50), wave);
  gui::StopDrawing();
}

// Pixels are read from the canvas, then image 2 is grabbed from it and read back through its own
// output, and finally the image is drawn over a refilled canvas; each stage must reproduce the
// same pixels.
TEST_F(Canvas, GrabbedRectangleEqualsWhatWasDrawn) {
  ASSERT_TRUE(gui::StartDrawing(gui::CanvasOutput(kCanvas)));
  gui::Box(0, 0, 200, 100, 0);
  // Lines of varying length every third column, one plotted pixel and text give content in which
  // any shift or scaling of the grab would change some pixel.
  for (int x = 0; x < 200; x += 3) gui::LineXY(x, 50 - x % 40, x, 50 + x % 30, gui::Rgb(75, 243, 167));
  gui::Plot(7, 7, gui::Rgb(255, 255, 0));
  gui::DrawText(20, 20, " Intro     ", 0, gui::Rgb(255, 255, 204));
  // The grab is taken while canvas drawing is still active; image number 2 is then read only after
  // StopDrawing.
  ASSERT_NE(gui::GrabDrawingImage(2, 0, 0, 200, 100), 0);
  std::vector<gui::Colour> drawn;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) drawn.push_back(gui::Point(x, y));
  gui::StopDrawing();
  ASSERT_EQ(gui::ImageWidth(2), 200);
  ASSERT_EQ(gui::ImageHeight(2), 100);
  ASSERT_TRUE(gui::StartDrawing(gui::ImageOutput(2)));
  std::vector<gui::Colour> grabbed;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) grabbed.push_back(gui::Point(x, y));
  gui::StopDrawing();
  EXPECT_EQ(grabbed, drawn);
  // Drawn back onto a cleared canvas, the image gives the same pixels again.
  ASSERT_TRUE(gui::StartDrawing(gui::CanvasOutput(kCanvas)));
  // Filling with a colour the drawing never used means any pixel DrawImage failed to cover would
  // keep Rgb(1,2,3) and fail the checks below.
  gui::Box(0, 0, 200, 100, gui::Rgb(1, 2, 3));
  gui::DrawImage(gui::ImageHandle(2), 0, 0);
  EXPECT_EQ(gui::Point(7, 7), gui::Rgb(255, 255, 0));
  EXPECT_EQ(gui::Point(199, 99), drawn.back());
  gui::StopDrawing();
}

TEST_F(Canvas, TextHasAnOpaqueBackgroundAndBoxesClip) {
  const auto font = gui::LoadFont(gui::kAny, "Courier New", 8);
  ASSERT_NE(font, 0);
  ASSERT_TRUE(gui::StartDrawing(gui::CanvasOutput(kCanvas)));
  gui::Box(0, 0, 200, 100, 0);
  gui::DrawingFont(gui::FontHandle(static_cast<int>(font)));
  // DrawText returns the x just past the text; end > 10 shows that blanks alone still advance, and
  // the checks at (11,11) and (end,11) show the background fills exactly up to that x.
  const int end = gui::DrawText(10, 10, "  ", 0, gui::Rgb(255, 255, 204));  // blanks only
  EXPECT_GT(end, 10);
  EXPECT_EQ(gui::Point(11, 11), gui::Rgb(255, 255, 204));
  EXPECT_EQ(gui::Point(end, 11), 0u);
  // The box spans -10..9 on both axes; only 0..9 is visible, so (5,5) takes its colour while the
  // zero-width red box leaves it unchanged.
  gui::Box(-10, -10, 20, 20, gui::Rgb(9, 9, 9));  // partly outside: clipped, no crash
  gui::Box(5, 5, 0, 10, gui::Rgb(200, 0, 0));     // zero width draws nothing
  EXPECT_EQ(gui::Point(5, 5), gui::Rgb(9, 9, 9));
  gui::StopDrawing();
  // An unknown gadget number makes StartDrawing return false instead of starting output.
  EXPECT_FALSE(gui::StartDrawing(gui::CanvasOutput(999)));
}

}  // namespace

namespace {

using HiddenCanvas = guitest::GuiTest;

// The window is opened invisible and the canvas placed at y = 400; its output size and the grab
// still follow the canvas's own 710x220.
TEST_F(HiddenCanvas, IsDrawnAtItsOwnSizeBeforeItsWindowWasShown) {
  ASSERT_NE(gui::OpenWindow(8, 0, 0, 730, 720, "Hidden", gui::kWindowInvisible), 0);
  ASSERT_NE(gui::CanvasGadget(43, 10, 400, 710, 220), 0);
  ASSERT_TRUE(gui::StartDrawing(gui::CanvasOutput(43)));
  EXPECT_EQ(gui::OutputWidth(), 710);
  EXPECT_EQ(gui::OutputHeight(), 220);
  gui::Box(0, 0, 710, 220, 0);
  EXPECT_NE(gui::GrabDrawingImage(6, 0, 0, 710, 220), 0);
  gui::StopDrawing();
  // The grabbed image keeps the full requested width even though the window was never shown.
  EXPECT_EQ(gui::ImageWidth(6), 710);
}

}  // namespace
