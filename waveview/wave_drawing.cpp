// Layers: the waveform is drawn once per range and grabbed; cursor, selection and
// markers are drawn over the grabbed image, never over a half-drawn canvas.
#include "waveview/wave_drawing.h"

#include "platform/gui/gui.h"
#include "waveview/view_columns.h"
#include "waveview/wave_view_state.h"

namespace {

// Both sizes narrow the 64-bit canvas width and height to the int the drawing calls take.
int CanvasW() { return static_cast<int>(WaveView.canvasWidth); }
int CanvasH() { return static_cast<int>(WaveView.canvasHeight); }

}  // namespace

// Column x is one vertical line from its minimum to its maximum in each lane, with y growing
// downward; for a height of 200 the left lane's centre is y = 50, the right one's y = 150 and the
// divider y = 100, so a left maximum of 30 reaches y = 20.
void DrawWaveColumns(std::span<const WaveColumn> columns) {
  if (!gui::StartDrawing(gui::CanvasOutput(WaveHost.canvas))) return;
  const int w = gui::OutputWidth(), h = gui::OutputHeight();
  gui::Box(0, 0, w, h, gui::Rgb(0, 0, 0));
  const int cL = h / 4, cR = h / 4 + h / 2;
  // Stops at the narrower of the output and the span, so a short span leaves the rest of the
  // canvas black.
  for (int x = 0; x < w && x < static_cast<int>(columns.size()); ++x) {
    const WaveColumn& c = columns[static_cast<std::size_t>(x)];
    gui::LineXY(x, cL - c.minL, x, cL - c.maxL, kWaveColour);
    gui::LineXY(x, cR - c.minR, x, cR - c.maxR, kWaveColour);
  }
  gui::LineXY(0, cL, w - 1, cL, kLaneCentreColour);
  gui::LineXY(0, cR, w - 1, cR, kLaneCentreColour);
  gui::LineXY(0, h / 2, w - 1, h / 2, kLaneDividerColour);
  // Both layers are grabbed from the same finished drawing; the cursor and selection layers are
  // later drawn over ImageMarkers.
  gui::GrabDrawingImage(ImageMarkers, 0, 0, CanvasW(), CanvasH());
  gui::GrabDrawingImage(ImageWaveform, 0, 0, CanvasW(), CanvasH());
  gui::StopDrawing();
}

void DrawMarkerLine(std::int64_t x, gui::Colour colour) {
  // The range is checked on the 64-bit column before it is narrowed, so a marker far outside the
  // view is not drawn.
  if (x < 0 || x >= WaveView.canvasWidth) return;
  // A 3-pixel dash starts every 6 pixels: y = 0, 6, 12 and so on.
  for (int y = 0; y <= CanvasH(); y += 6) gui::Box(static_cast<int>(x), y, 1, 3, colour);
}

// A label may start up to kMarkerLabelReach - 1 columns left of the canvas and still show its
// tail: x = -399 passes, -400 does not.
bool MarkerLabelCanShow(std::int64_t x) { return x < WaveView.canvasWidth && x > -kMarkerLabelReach; }

void DrawMarkerLabel(std::int64_t x, int y, std::string_view text, gui::Colour front, gui::Colour back) {
  if (MarkerLabelCanShow(x)) gui::DrawText(static_cast<int>(x), y, text, front, back);
}

void DrawWaveformPlaceholder() {
  if (!gui::StartDrawing(gui::CanvasOutput(WaveHost.canvas))) return;
  gui::Box(0, 0, CanvasW(), CanvasH(), gui::Rgb(0, 0, 0));
  gui::DrawText(CanvasW() / 2 - 87, CanvasH() / 2 - 10, "Waveform not loaded   ", gui::Rgb(255, 255, 255),
                gui::Rgb(0, 0, 0));
  gui::StopDrawing();
}

void DrawCursorLine() {
  // ImageMarkers exists only once DrawWaveColumns has grabbed it.
  if (!WaveViewUsable() || !gui::IsImage(ImageMarkers)) return;
  if (!gui::StartDrawing(gui::CanvasOutput(WaveHost.canvas))) return;
  // Each call starts from ImageMarkers, so the previous cursor line is gone.
  gui::DrawImage(gui::ImageHandle(ImageMarkers), 0, 0);
  const int x = static_cast<int>(WaveView.cursorColumn);
  for (int y = 0; y <= CanvasH(); y += 3) gui::Plot(x, y, kCursorColour);
  gui::GrabDrawingImage(ImageCursor, 0, 0, CanvasW(), CanvasH());
  gui::StopDrawing();
}

void HighlightColumns(std::int64_t first, std::int64_t count) {
  if (!WaveViewUsable() || !gui::IsImage(ImageMarkers)) return;
  if (!gui::StartDrawing(gui::CanvasOutput(WaveHost.canvas))) return;
  gui::DrawImage(gui::ImageHandle(ImageMarkers), 0, 0);
  // XOR mode is turned off again at once, so later drawings are not combined by exclusive or.
  gui::DrawingMode(gui::kDrawXor);
  gui::Box(static_cast<int>(first), 0, static_cast<int>(count), CanvasH(), kSelectionXorColour);
  gui::DrawingMode(gui::kDrawDefault);
  gui::GrabDrawingImage(ImageSelection, 0, 0, CanvasW(), CanvasH());
  gui::StopDrawing();
}

void DrawSelection() {
  if (!WaveViewUsable()) return;
  // Only the difference of the two columns is used, as the count; the highlight starts at
  // cursorColumn.
  const std::int64_t first = ColumnOfTime(LabelTime(WaveLabel::SelectionBegin));
  const std::int64_t last = ColumnOfTime(LabelTime(WaveLabel::SelectionEnd));
  HighlightColumns(WaveView.cursorColumn, last - first);
}
