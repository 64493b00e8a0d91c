// View range changes: zoom in around the cursor, zoom out, to the selection, to the whole
// file, the buttons and wheel flags after each, and the settling of a resize.
#include <gtest/gtest.h>

#include "common/time_text.h"
#include "tests/waveview/wave_host.h"

namespace wavetest {
namespace {

class WaveZoom : public WaveViewTest {
 protected:
  void SetCursor(const char* text) { gui::SetGadgetText(kCursorLabel, text); }
  // SetView: a view from `begin` of `frames` frames, drawn as after a resize.
  void SetView(double begin, std::int64_t frames) {
    gui::SetGadgetText(kViewBegin, FormatTime(begin));
    gui::SetGadgetText(kViewEnd, FormatTime(begin + static_cast<double>(frames) / 44100.0));
    gui::SetGadgetText(kViewLength, FormatTime(static_cast<double>(frames) / 44100.0));
    WaveView.viewBytes = 4 * frames;
    RedrawWaveformView();
  }
  void ExpectView(const char* begin, const char* end, const char* length) {
    EXPECT_EQ(Text(kViewBegin), begin);
    EXPECT_EQ(Text(kViewEnd), end);
    EXPECT_EQ(Text(kViewLength), length);
  }
  // ExpectButtons: "Zoom full" and "Zoom out", viewIsFull, "Zoom in" and zoomInDisabled.
  void ExpectButtons(bool fullAndOut, bool zoomIn) {
    EXPECT_EQ(Enabled(kZoomFull), fullAndOut);
    EXPECT_EQ(Enabled(kZoomOut), fullAndOut);
    EXPECT_EQ(WaveView.viewIsFull, fullAndOut ? 0 : 1);
    EXPECT_EQ(Enabled(kZoomIn), zoomIn);
    EXPECT_EQ(WaveView.zoomInDisabled, zoomIn ? 0 : 1);
  }
  // Bare: a pixel of the bare waveform layer; Highlighted: the same under the selection.
  gui::Colour Bare(int x, int y) {
    if (!gui::StartDrawing(gui::ImageOutput(ImageWaveform))) return 0xFFFFFFFFu;
    const gui::Colour c = gui::Point(x, y);
    gui::StopDrawing();
    return c;
  }
  gui::Colour Highlighted(int x, int y) { return Bare(x, y) ^ gui::Rgb(248, 248, 255); }
  void Select(std::int64_t from, std::int64_t to) {
    OnCanvasSelectEvent(gui::kTypeLeftButtonDown, from);
    OnCanvasSelectEvent(gui::kTypeMouseMove, to);
    OnCanvasSelectEvent(gui::kTypeLeftButtonUp, to);
  }
};

TEST_F(WaveZoom, InAroundTheCursorHalvesTheView) {
  struct Case {
    const char* cursor;
    const char *begin, *end;
  };
  for (const Case& c : {Case{"00:05.0000", "00:02.5000", "00:07.5000"}, Case{"00:00.0000", "00:00.0000", "00:05.0000"},
                        Case{"00:10.0000", "00:05.0000", "00:10.0000"}}) {
    SCOPED_TRACE(c.cursor);
    Load(ToneFile(10.0));
    SetCursor(c.cursor);
    OnZoomInButton();
    ExpectView(c.begin, c.end, "00:05.0000");
    EXPECT_EQ(WaveView.viewBytes, 4 * 5 * 44100);
    EXPECT_EQ(Text(kCursorLabel), c.cursor);
    ExpectButtons(true, true);
  }
}

TEST_F(WaveZoom, InStopsAtOneFramePerColumn) {
  Load(ToneFile(10.0));
  // A view of 1.5 x 710 frames: the halved range is widened back to at least 710 frames.
  SetView(1.0, 1065);
  SetCursor("00:01.0120");
  const int redraws = redrawCalls;
  OnZoomInButton();
  EXPECT_GE(WaveView.viewBytes / 4, 710);
  EXPECT_LT(WaveView.viewBytes / 4, 1065);
  EXPECT_EQ(WaveView.bytesPerColumn, 4);
  EXPECT_EQ(redrawCalls, redraws + 1);
  ExpectButtons(true, false);

  // A view of exactly 710 frames cannot get shorter: nothing changes.
  SetView(2.0, 710);
  SetCursor("00:02.0080");
  const std::string begin = Text(kViewBegin), end = Text(kViewEnd);
  EXPECT_EQ(ZoomInStep(ZoomMode::Perform), 0);
  EXPECT_EQ(Text(kViewBegin), begin);
  EXPECT_EQ(Text(kViewEnd), end);
  EXPECT_EQ(WaveView.viewBytes, 4 * 710);
}

TEST_F(WaveZoom, OutMakesTheViewFiveTimesAsLongWithinTheFile) {
  Load(ToneFile(60.0));
  SetView(0.5, 44100);
  SetCursor("00:01.0000");
  ZoomOut();
  ExpectView("00:00.0000", "00:03.5000", "00:03.5000");
  ExpectButtons(true, true);

  SetView(58.0, 2 * 44100);  // ends at the file end: only the begin moves
  ZoomOut();
  ExpectView("00:54.0000", "01:00.0000", "00:06.0000");
  ExpectButtons(true, true);

  SetView(20.0, 20 * 44100);
  ZoomOut();
  ExpectView("00:00.0000", "01:00.0000", "01:00.0000");
  EXPECT_EQ(WaveView.viewBytes, WaveView.pcmBytes);
  ExpectButtons(false, true);
}

TEST_F(WaveZoom, ToSelectionShowsExactlyTheSelection) {
  Load(ToneFile(10.0));
  Select(100, 300);
  const std::string b = Text(kSelectionBegin), e = Text(kSelectionEnd), l = Text(kSelectionLength);
  ZoomToSelection();
  ExpectView(b.c_str(), e.c_str(), l.c_str());
  EXPECT_EQ(WaveView.cursorColumn, 0);
  for (int x : {0, 355, 709}) EXPECT_EQ(Pixel(x, 10), Highlighted(x, 10)) << x;
  EXPECT_FALSE(Enabled(kZoomToSelection));
  // 200 columns of 621 frames: halving still leaves enough frames, so the wheel may zoom in.
  ExpectButtons(true, true);

  // A selection of fewer frames than columns: nothing changes at all.
  Select(10, 11);
  const std::string vb = Text(kViewBegin);
  const std::int64_t bytes = WaveView.viewBytes;
  ZoomToSelection();
  EXPECT_EQ(Text(kViewBegin), vb);
  EXPECT_EQ(WaveView.viewBytes, bytes);
}

TEST_F(WaveZoom, ToSelectionOfFewFramesDisablesZoomingIn) {
  Load(ToneFile(10.0));
  // 2 columns of 621 frames: the view then holds 1242 frames and cannot be halved.
  Select(100, 102);
  ZoomToSelection();
  EXPECT_GE(WaveView.viewBytes / 4, 1242 - 5) << "the stored length is cut to 0.1 ms";
  EXPECT_LE(WaveView.viewBytes / 4, 1242);
  EXPECT_TRUE(Enabled(kZoomOut));
  EXPECT_EQ(WaveView.viewIsFull, 0);
  EXPECT_FALSE(Enabled(kZoomIn));
  EXPECT_EQ(WaveView.zoomInDisabled, 1);
}

TEST_F(WaveZoom, FullShowsTheWholeFileAgain) {
  Load(ToneFile(10.0));
  Select(100, 300);
  OnZoomInButton();  // around the cursor, which is the selection begin
  ASSERT_EQ(WaveView.viewIsFull, 0);
  ZoomFull();
  ExpectView("00:00.0000", "00:10.0000", "00:10.0000");
  EXPECT_EQ(WaveView.viewBytes, WaveView.pcmBytes);
  ExpectButtons(false, true);
  EXPECT_TRUE(Enabled(kZoomToSelection)) << "the selection is inside the file";
  EXPECT_EQ(WaveView.cursorColumn, 100) << "the cursor label holds the selection begin";
  EXPECT_EQ(Pixel(100, 10), Highlighted(100, 10));
  EXPECT_EQ(Pixel(299, 10), Highlighted(299, 10));
  EXPECT_EQ(Pixel(99, 10), Bare(99, 10));
  EXPECT_EQ(Pixel(300, 10), Bare(300, 10));
}

TEST_F(WaveZoom, ResizeSettlesIntoOneRedraw) {
  Load(ToneFile(10.0));
  SetCursor("00:05.0000");
  OnZoomInButton();
  const std::string begin = Text(kViewBegin), end = Text(kViewEnd);
  gui::ResizeWindow(kHostWindow, gui::kIgnore, gui::kIgnore, 900, 800);
  EXPECT_TRUE(PumpUntil([&] { return resizedEvents > 0; }, kPatienceMs));
  PumpUntil([] { return false; }, 500);  // no later tick posts again
  EXPECT_EQ(resizedEvents, 1);
  EXPECT_FALSE(ResizeSettle.armed);
  EXPECT_EQ(WaveView.canvasWidth, gui::GadgetWidth(kCanvas));
  EXPECT_GT(WaveView.canvasWidth, 710);
  EXPECT_EQ(Text(kViewBegin), begin) << "the range holds more frames than columns and is kept";
  EXPECT_EQ(Text(kViewEnd), end);
  EXPECT_EQ(WaveView.bytesPerColumn, 4 * ((5 * 44100) / WaveView.canvasWidth));
  ExpectButtons(true, true);  // unchanged, and zooming in is still possible
}

TEST_F(WaveZoom, ATickOfTheSettlingTimerWhileNotArmedRedrawsNothing) {
  Load(ToneFile(10.0));
  ASSERT_FALSE(ResizeSettle.armed);
  // Ticks queued before a settling ended, the size unchanged between them.
  for (int i = 0; i < 3; ++i) gui::PostEvent(gui::kEventTimer, kHostWindow, TimerResizeSettle);
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(resizedEvents, 0);
  EXPECT_FALSE(ResizeSettle.armed);
}

TEST_F(WaveZoom, WiderCanvasWidensTheViewOnBothSides) {
  Load(ToneFile(10.0));
  SetView(4.0, 710);
  gui::ResizeGadget(kCanvas, gui::kIgnore, gui::kIgnore, 900, gui::kIgnore);
  RedrawWaveformView();
  const double begin = LabelTime(WaveLabel::ViewBegin), end = LabelTime(WaveLabel::ViewEnd);
  EXPECT_LT(begin, 4.0);
  EXPECT_GE(WaveView.viewBytes / 4, 900);
  EXPECT_NEAR(4.0 - begin, end - (4.0 + 710 / 44100.0), 0.0002);
  EXPECT_EQ(WaveView.bytesPerColumn, 4);
}

}  // namespace
}  // namespace wavetest
