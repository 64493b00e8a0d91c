// The continue marker: placed at the cursor, drawn as a dashed line with its
// label at the top of its column (pixels read from the grabbed markers
// layer), deleted, kept through a save; and the canvas's events.
#include "jingles/continue_marker.h"
#include "jingles/jingle_list.h"
#include "jingles/jingle_saving.h"
#include "jingles/jingles_state.h"
#include "jingles/jingles_window.h"
#include "jingles_fixture.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

using namespace jingles;

namespace {

constexpr gui::Colour kOrange = gui::Rgb(255, 150, 0);
constexpr gui::Colour kCream = gui::Rgb(255, 255, 204);

class ContinueMarkerTest : public JinglesTest {
 protected:
  // A one-second jingle: 44100 frames on 710 columns, 62 frames a column.
  void ShowOneSecondJingle(const std::string& cont) {
    AddJingles({{"one.wav", cont}});
    ASSERT_TRUE(Start());
    ASSERT_EQ(WaveView.bytesPerColumn, 62 * 4);
  }
  void Click(std::int64_t x) {
    OnJingleCanvasInput({gui::kTypeLeftButtonDown, x});
    OnJingleCanvasInput({gui::kTypeLeftButtonUp, x});
  }
  // Layer: a pixel of the markers layer (waveform and markers, no cursor).
  gui::Colour Layer(int x, int y) {
    EXPECT_TRUE(gui::StartDrawing(gui::ImageOutput(ImageMarkers)));
    const gui::Colour c = gui::Point(x, y);
    gui::StopDrawing();
    return c;
  }
  int LabelWidth() {
    gui::StartDrawing(gui::ImageOutput(ImageMarkers));
    gui::DrawingFont(gui::FontHandle(static_cast<int>(gui::LoadFont(gui::kAny, "Courier New", 8))));
    const int w = gui::TextWidth(" Continue ");
    gui::StopDrawing();
    return w;
  }
  void ExpectMarkerAt(int x) {
    // Dashes of three rows every six from the top, below the label, down to the
    // canvas's last rows (198 high).
    ASSERT_EQ(WaveView.canvasHeight, 198);
    for (int y : {30, 31, 32, 36, 192, 194}) EXPECT_EQ(Layer(x, y), kOrange) << "row " << y;
    for (int y : {33, 34, 35, 39}) EXPECT_NE(Layer(x, y), kOrange) << "row " << y;
    EXPECT_NE(Layer(x - 1, 30), kOrange);
    EXPECT_NE(Layer(x + 1, 30), kOrange);
    // The label starts at the line, at the top, its blanks on the cream ground.
    const int w = LabelWidth();
    EXPECT_EQ(Layer(x + 1, 1), kCream);
    EXPECT_EQ(Layer(x + w - 1, 1), kCream);
    EXPECT_NE(Layer(x + w + 1, 1), kCream);
    EXPECT_NE(Layer(x - 2, 1), kCream);
    EXPECT_NE(Layer(x + 1, static_cast<int>(WaveView.canvasHeight) - 10), kCream);
  }
};

TEST_F(ContinueMarkerTest, AddDrawDeleteAndSaveAgain) {
  ShowOneSecondJingle("");
  EXPECT_TRUE(Enabled(kAddMarkerButton));
  EXPECT_FALSE(Enabled(kDeleteMarkerButton));
  Click(355);
  // Column 355 begins at frame 22010: 0.49909 s.
  ASSERT_EQ(Text(kCursorTimeLabel), "00:00.4990");
  AddContinueMarker();
  EXPECT_EQ(Text(kContinueField), "00:00.4990");
  EXPECT_FALSE(Enabled(kAddMarkerButton));
  EXPECT_TRUE(Enabled(kDeleteMarkerButton));
  ExpectMarkerAt(355);

  // Saved and shown again: the stored form "00.00.4990" lands on the same column.
  ASSERT_EQ(SaveJingle(), "");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"1|one.wav|00.00.4990"}));
  ShowJingle();
  EXPECT_EQ(Text(kContinueField), "00.00.499");
  ExpectMarkerAt(355);

  DeleteContinueMarker();
  EXPECT_EQ(Text(kContinueField), "");
  EXPECT_TRUE(Enabled(kAddMarkerButton));
  EXPECT_FALSE(Enabled(kDeleteMarkerButton));
  EXPECT_NE(Layer(355, 30), kOrange);
  EXPECT_NE(Layer(356, 1), kCream);
  ASSERT_EQ(SaveJingle(), "");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"1|one.wav|"}));
}

TEST_F(ContinueMarkerTest, MarkerFollowsTheViewRange) {
  ShowOneSecondJingle("00.00.7500");
  // 0.75 s is frame 33075, column 533 of the whole file.
  ExpectMarkerAt(533);
  // Zoomed in around a cursor at the start, 0.75 s lies past the view end.
  Click(0);
  OnJingleCanvasInput({gui::kTypeMouseWheel, 10, 1});
  ASSERT_LT(LabelTime(WaveLabel::ViewEnd), 0.75);
  for (int x = 0; x < 710; x += 1) ASSERT_NE(Layer(x, 30), kOrange) << x;
  // The wheel towards the user zooms out again, by any number of notches.
  OnJingleCanvasInput({gui::kTypeMouseWheel, 10, -1});
  EXPECT_EQ(Text(kViewEndLabel), "00:01.0000");
  ExpectMarkerAt(533);
  OnJingleCanvasInput({gui::kTypeMouseWheel, 10, 2});
  ASSERT_LT(LabelTime(WaveLabel::ViewEnd), 0.75);
  OnJingleCanvasInput({gui::kTypeMouseWheel, 10, -2});
  EXPECT_EQ(Text(kViewEndLabel), "00:01.0000");
}

TEST_F(ContinueMarkerTest, CanvasEventsOutsideTheColumnsOrWithoutAFileDoNothing) {
  ShowOneSecondJingle("");
  Click(100);
  const std::string cursor = Text(kCursorTimeLabel);
  // A right click, double clicks and keys other than space change nothing.
  for (int type : {gui::kTypeRightClick, gui::kTypeLeftDoubleClick, gui::kTypeRightDoubleClick})
    OnJingleCanvasInput({type, 300});
  OnJingleCanvasInput({gui::kTypeKeyDown, 300, 0, 'A'});
  EXPECT_EQ(Text(kCursorTimeLabel), cursor);
  EXPECT_EQ(Text(kSelectionLengthLabel), "00:00.0000");
  EXPECT_EQ(Text(kPlayButton), "Play");
  // Space beside the canvas's columns does nothing; over them it starts and
  // stops the preview.
  for (std::int64_t x : {std::int64_t{-1}, std::int64_t{711}}) OnJingleCanvasInput({gui::kTypeKeyDown, x, 0, 32});
  EXPECT_EQ(Text(kPlayButton), "Play");
  OnJingleCanvasInput({gui::kTypeKeyDown, 710, 0, 32});
  EXPECT_EQ(Text(kPlayButton), "Stop");
  OnJingleCanvasInput({gui::kTypeKeyDown, 5, 0, 32});
  EXPECT_EQ(Text(kPlayButton), "Play");
  // A press and drag selects; with a selection no marker can be placed.
  OnJingleCanvasInput({gui::kTypeLeftButtonDown, 200});
  OnJingleCanvasInput({gui::kTypeMouseMove, 300});
  OnJingleCanvasInput({gui::kTypeLeftButtonUp, 300});
  EXPECT_NE(Text(kSelectionLengthLabel), "00:00.0000");
  EXPECT_FALSE(Enabled(kAddMarkerButton));
  EXPECT_FALSE(Enabled(kMarkerCombo));
  // With no file named, a press changes nothing.
  NewJingle();
  OnJingleCanvasInput({gui::kTypeLeftButtonDown, 50});
  EXPECT_EQ(WaveView.selectDragging, 0);
  EXPECT_EQ(Text(kCursorTimeLabel), "00:00.0000");
}

}  // namespace
