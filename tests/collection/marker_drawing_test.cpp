// The marker layer, checked by pixels at known points of ImageMarkers over
// the silent waveform of a 300 s file in full view on the 710 x 198 canvas
// (black away from the lane lines at rows 49, 99 and 148).
#include "collection/collection_window.h"
#include "collection/collection_waveview.h"
#include "collection/marker_bpm.h"
#include "collection/marker_drawing.h"
#include "collection/marker_fields.h"
#include "collection/marker_rules.h"
#include "collection/song_markers.h"
#include "common/time_text.h"
#include "marker_fixture.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

using namespace collection;

namespace {

constexpr gui::Colour kBlack = gui::Rgb(0, 0, 0);

class DrawingTest : public MarkerTest {
 protected:
  // At: the time text of a column's first frame in the view.
  std::string At(std::int64_t column) {
    const HSTREAM s = WaveView.decodeStream;
    return FormatTime(BytesToSeconds(s, SecondsToBytes(s, LabelTime(WaveLabel::ViewBegin)) +
                                            WaveView.bytesPerColumn * column));
  }
  gui::Colour Pixel(int x, int y) {
    if (!gui::StartDrawing(gui::ImageOutput(ImageMarkers))) return 0xFFFFFFFFu;
    const gui::Colour c = gui::Point(x, y);
    gui::StopDrawing();
    return c;
  }
  void Redraw() { DrawAllMarkers(ImageWaveform); }
};

TEST_F(DrawingTest, ADashedLineOfThreePixelsAndThreeGaps) {
  StartWithSong(300.0);
  Set(kIntroStartField, At(200));
  Redraw();
  for (int y = 60; y < 72; ++y)
    EXPECT_EQ(Pixel(200, y), (y % 6 < 3) ? kMarkerLineColour : kBlack) << "row " << y;
  EXPECT_EQ(Pixel(199, 60), kBlack);
  EXPECT_EQ(Pixel(201, 60), kBlack);
  // The label lies over the line, from the line to the right, on row 0.
  EXPECT_EQ(Pixel(201, 1), kMarkerLabelBack);
  EXPECT_EQ(Pixel(199, 1), kBlack);
}

TEST_F(DrawingTest, LabelsSitOnTheirRows) {
  StartWithSong(300.0);
  Set(kIntroStartField, At(50));
  Set(kIntroEndField, At(100));
  Set(kBreakStartField, At(500));
  Set(kBreakEndField, At(600));
  Set(kBreakLoopStartField, At(520));
  Redraw();
  // "Intro end" at column 100 ends at its line: its text starts at x = 30 on
  // the bottom row, 14 above the canvas's foot: 184.
  ASSERT_EQ(WaveView.canvasHeight, 198);
  EXPECT_EQ(Pixel(30, 184), kMarkerLabelBack);
  EXPECT_EQ(Pixel(31, 186), kMarkerLabelBack);
  EXPECT_EQ(Pixel(29, 186), kBlack);
  EXPECT_EQ(Pixel(31, 183), kBlack);
  EXPECT_EQ(Pixel(100, 60), kMarkerLineColour);
  // "Break loop begin" from the top, row 40.
  EXPECT_EQ(Pixel(521, 41), kMarkerLabelBack);
  EXPECT_EQ(Pixel(521, 39), kBlack);
  EXPECT_EQ(MarkerLabelText("Intro end", true), "  /Intro  ");
  EXPECT_EQ(MarkerLabelText("Break continue", false), " Cont.    ");
  EXPECT_EQ(MarkerLabelText("Intro prestart", false), " Start    ");
  EXPECT_EQ(MarkerLabelText("Break loop end", true), "   /loop  ");
  EXPECT_EQ(MarkerLabelText("Intro beat 11", false), " beat 11  ");
}

TEST_F(DrawingTest, OffsetsAreDrawnAtTheirPositions) {
  StartWithSong(300.0);
  // A column is 18633 frames (0.4225 s): 2 s before column 300 is column
  // 295.3, 1 s after 60 s (column 142.0) is column 144.4.
  Set(kIntroStartField, At(300));
  Set(kIntroPrefixField, "00:02.0000");
  Set(kBreakEndField, "01:00.0000");
  Set(kBreakContinueField, "00:01.0000");
  Redraw();
  EXPECT_EQ(Pixel(295, 60), kMarkerLineColour);
  EXPECT_EQ(Pixel(294, 60), kBlack);
  EXPECT_EQ(Pixel(296, 60), kBlack);
  EXPECT_EQ(Pixel(144, 60), kMarkerLineColour);
  EXPECT_EQ(Pixel(143, 60), kBlack);
  // The prestart's label on row 20, the continue point's from the bottom, row
  // 198 - 14 - 20 = 164.
  EXPECT_EQ(Pixel(296, 21), kMarkerLabelBack);
  EXPECT_EQ(Pixel(145, 165), kMarkerLabelBack);
  EXPECT_EQ(Pixel(145, 163), kBlack);
}

TEST_F(DrawingTest, MarkersWhoseAnchorsAreUnsetDrawNothing) {
  StartWithSong(300.0);
  Set(kIntroStartField, At(100));
  Set(kIntroLoopStartField, At(400));  // the intro end is unset
  Set(kSkipStartField, At(450));       // the break begin is unset
  Set(kBreakMuteField, "00:01.0000");  // the break end is unset
  Redraw();
  for (int x : {400, 450}) {
    EXPECT_EQ(Pixel(x, 60), kBlack) << x;
    EXPECT_EQ(Pixel(x + 1, 42), kBlack) << x;
    EXPECT_EQ(Pixel(x + 1, 2), kBlack) << x;
  }
  EXPECT_EQ(Pixel(100, 60), kMarkerLineColour);
}

TEST_F(DrawingTest, BeatsAlternateBetweenTwoRowsAndTheSkipRangeIsHatched) {
  StartWithSong(300.0);
  Set(kIntroBeatListEditor, At(100) + "\n" + At(200) + "\n" + At(300) + "\n");
  Set(kBreakBeatListEditor, At(600) + "\r" + At(650));  // the last time has no line break
  Set(kIntroEndField, At(380));
  Set(kBreakStartField, At(500));
  Set(kSkipStartField, At(400));
  Set(kSkipEndField, At(450));
  Redraw();
  // Odd beats on row 198 / 2 - 6 = 93, even beats 20 lower on row 113, each
  // list from row 93.
  EXPECT_EQ(Pixel(101, 95), kMarkerLabelBack);
  EXPECT_EQ(Pixel(201, 115), kMarkerLabelBack);
  EXPECT_EQ(Pixel(201, 92), kBlack);
  EXPECT_EQ(Pixel(301, 95), kMarkerLabelBack);
  EXPECT_EQ(Pixel(601, 95), kMarkerLabelBack);
  EXPECT_EQ(Pixel(650, 60), kBlack);  // not counted: no line break after it
  // Hatching: every fifth column from the skip begin's, every fifth row.
  EXPECT_EQ(Pixel(406, 62), kSkipHatchColour);
  EXPECT_EQ(Pixel(403, 60), kSkipHatchColour);
  EXPECT_EQ(Pixel(403, 62), kBlack);
  EXPECT_EQ(Pixel(452, 62), kBlack);
  EXPECT_EQ(Pixel(450, 60), kMarkerLineColour);  // the skip end's line lies on top
}

// What lies beside the canvas is not drawn: a skip end stored far past the
// file (999999 s, by another writer or a damaged row), markers beyond it and a
// list of many beats after the view cost no more drawing than none, and what
// shows is drawn as it would be.
TEST_F(DrawingTest, MarkersFarOutsideTheViewCostNoDrawing) {
  StartWithSong(300.0);
  auto operations = [this] {
    const std::uint64_t before = gui::DrawingOperations();
    Redraw();
    return gui::DrawingOperations() - before;
  };
  Set(kIntroEndField, At(100));
  Set(kBreakStartField, At(650));
  Set(kSkipStartField, At(400));
  Set(kSkipEndField, At(709));
  const std::uint64_t toTheLastColumn = operations();
  Set(kSkipEndField, "16666:39.0000");
  ASSERT_EQ(FormatTime(ParseTime(FieldText(kSkipEndField))), "16666:39.0000");
  const std::uint64_t farPastTheFile = operations();
  EXPECT_LE(farPastTheFile, toTheLastColumn);
  // The hatching reaches the canvas's right edge as for an end at its last
  // column: strokes at 401, 406, ... 706, rows every fifth.
  EXPECT_EQ(Pixel(706, 62), kSkipHatchColour);
  EXPECT_EQ(Pixel(707, 62), kBlack);
  EXPECT_EQ(Pixel(709, 60), kSkipHatchColour);
  EXPECT_EQ(Pixel(401, 62), kSkipHatchColour);
  EXPECT_EQ(Pixel(399, 60), kBlack);

  ClearMarkers();
  const std::uint64_t none = operations();
  std::string beats;
  for (int i = 0; i < 20000; ++i) beats += FormatTime(310.0 + 0.5 * i) + "\n";
  Set(kIntroBeatListEditor, beats);
  Set(kBreakEndField, "16666:39.0000");
  Set(kBreakContinueField, "00:01.0000");
  EXPECT_EQ(operations(), none);
}

// A dense beat list (here 3000 beats on three columns) draws each line once
// and only the labels that show: the same pixels, with the same drawing, as a
// list that holds only the last beats at each place (the others left empty,
// keeping their turns).
TEST_F(DrawingTest, ADenseBeatListDrawsWhatShowsOnly) {
  StartWithSong(300.0);
  auto operations = [this] {
    const std::uint64_t before = gui::DrawingOperations();
    Redraw();
    return gui::DrawingOperations() - before;
  };
  auto labelBand = [this] {
    std::vector<gui::Colour> band;
    for (int y = 90; y < 140; ++y)
      for (int x = 90; x < 200; ++x) band.push_back(Pixel(x, y));
    return band;
  };
  std::string dense, sparse;
  for (int j = 1; j <= 3000; ++j) {
    const std::string time = At(100 + (j - 1) / 1000);
    dense += time + "\n";
    sparse += (j % 1000 == 0 || j % 1000 == 999 ? time : std::string()) + "\n";
  }
  Set(kIntroBeatListEditor, sparse);
  const std::uint64_t sparseOperations = operations();
  const auto shown = labelBand();
  Set(kIntroBeatListEditor, dense);
  EXPECT_EQ(operations(), sparseOperations);
  EXPECT_EQ(labelBand(), shown);
  EXPECT_EQ(Pixel(103, 95), kMarkerLabelBack) << "the last label over column 102 shows";
}

// The marker rows follow the canvas's height when the window is resized.
TEST_F(DrawingTest, RowsFollowTheCanvasHeight) {
  StartWithSong(300.0);
  gui::ResizeGadget(kWaveformCanvas, gui::kIgnore, gui::kIgnore, gui::kIgnore, 300);
  ::RedrawWaveformView();
  ASSERT_EQ(WaveView.canvasHeight, 300);
  Set(kIntroStartField, At(50));
  Set(kIntroEndField, At(100));
  Set(kIntroBeatListEditor, At(200) + "\n" + At(250) + "\n");
  Redraw();
  // The bottom row 300 - 14 = 286, the beat rows 300 / 2 - 6 = 144 and 164.
  EXPECT_EQ(Pixel(31, 288), kMarkerLabelBack);
  EXPECT_EQ(Pixel(31, 285), kBlack);
  EXPECT_EQ(Pixel(201, 146), kMarkerLabelBack);
  EXPECT_EQ(Pixel(251, 166), kMarkerLabelBack);
  EXPECT_EQ(Pixel(100, 294), kMarkerLineColour) << "the line reaches the foot";
}

TEST_F(DrawingTest, NoMarkersLeaveTheWaveformAsItIs) {
  StartWithSong(300.0);
  Redraw();
  for (auto [x, y] : {std::pair{1, 1}, {300, 49}, {300, 99}, {709, 148}, {400, 197}}) {
    gui::StartDrawing(gui::ImageOutput(ImageWaveform));
    const gui::Colour bare = gui::Point(x, y);
    gui::StopDrawing();
    EXPECT_EQ(Pixel(x, y), bare) << x << "," << y;
  }
}

}  // namespace
