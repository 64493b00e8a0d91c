/*
 * Keeps the single Continue marker as the text of the Continue field. Adding copies the cursor
 * time label into that field and deleting empties it; both then redraw and refresh the buttons.
 * DrawJingleMarkers paints the base image, draws the marker in two passes and grabs the result as
 * ImageMarkers. Canvas events are packed into a CanvasInput and handled by OnJingleCanvasInput,
 * which sets the time tooltip and drives the selection drag, the wheel and the space-key preview.
 */
#include "jingles/continue_marker.h"

#include <string>

#include "common/time_text.h"
#include "jingles/jingles_window.h"
#include "platform/gui/gui.h"
#include "waveview/marker_label_font.h"
#include "waveview/wave_view.h"

namespace jingles {

namespace {

constexpr gui::Colour kLineColour = gui::Rgb(255, 150, 0);
constexpr gui::Colour kLabelBack = gui::Rgb(255, 255, 204);
constexpr gui::Colour kLabelText = gui::Rgb(0, 0, 0);
constexpr int kSpaceKey = 32;

std::string ContinueValue() { return gui::GetGadgetText(kContinueField); }
bool ComboShowsContinue() { return gui::GetGadgetText(kMarkerCombo) == kContinueMarker; }

// Redraws from the bare ImageWaveform, so the line of a deleted or moved marker does not remain;
// the cursor line is drawn afterwards, over the markers.
void AfterMarkerChange() {
  DrawJingleMarkers(ImageWaveform);
  DrawCursorLine();
  RefreshJingleMarkerControls();
  gui::SetActiveGadget(kWaveformCanvas);
}

}  // namespace

void AddContinueMarker(int) {
  if (ComboShowsContinue()) gui::SetGadgetText(kContinueField, gui::GetGadgetText(kCursorTimeLabel));
  AfterMarkerChange();
}

void DeleteContinueMarker(int) {
  if (ComboShowsContinue()) gui::SetGadgetText(kContinueField, "");
  AfterMarkerChange();
}

void OnJingleMarkerTypeChange(int) {
  RefreshJingleMarkerControls();
  gui::SetActiveGadget(kWaveformCanvas);
}

void RefreshJingleMarkerControls() {
  const std::string value = ContinueValue();
  UpdateMarkerButtons(kContinueMarker, value);
  // After UpdateMarkerButtons has set the buttons, Add is disabled while a continue point exists,
  // so there can only ever be one.
  if (ComboShowsContinue() && !value.empty()) gui::DisableGadget(kAddMarkerButton, true);
}

void DrawJingleMarkers(int baseImage) {
  if (!gui::IsImage(baseImage)) return;
  const int font = MarkerLabelFont();
  if (!gui::StartDrawing(gui::CanvasOutput(kWaveformCanvas))) return;
  gui::DrawImage(gui::ImageHandle(baseImage), 0, 0);
  const std::string value = ContinueValue();
  // Pass 0 draws the line and pass 1 the label, so the label lies over the line.
  for (int pass = 0; pass < 2; ++pass) DrawContinueMarker(kContinueMarker, true, value, font, 0, pass);
  gui::GrabDrawingImage(ImageMarkers, 0, 0, static_cast<int>(WaveView.canvasWidth),
                        static_cast<int>(WaveView.canvasHeight));
  gui::StopDrawing();
}

void DrawContinueMarker(std::string_view name, bool top, std::string_view value, int font, int row, int pass) {
  if (value.empty() || !WaveViewUsable() || WaveView.bytesPerColumn <= 0) return;
  // The column the cursor had when the marker was placed at it.
  const std::int64_t x = ColumnOfTime(ParseTime(value));
  const int h = static_cast<int>(WaveView.canvasHeight);
  // A bottom label sits 14 pixels plus the row above the lower edge; for example, height 200 and
  // row 0 give y 186.
  const int y = top ? row : h - 14 - row;
  if (pass == 0) {
    DrawMarkerLine(x, kLineColour);
    return;
  }
  // Font 0 keeps the drawing's current font.
  if (font != 0) gui::DrawingFont(gui::FontHandle(font));
  DrawMarkerLabel(x, y, " " + std::string(name) + " ", kLabelText, kLabelBack);
}

void OnJingleCanvasEvent(int eventType) {
  CanvasInput input;
  input.eventType = eventType;
  input.x = CanvasEventColumn();
  if (eventType == gui::kTypeMouseWheel) input.wheelDelta = gui::CanvasWheelDelta(kWaveformCanvas);
  if (eventType == gui::kTypeKeyDown) input.key = gui::CanvasKey(kWaveformCanvas);
  OnJingleCanvasInput(input);
}

void OnJingleCanvasInput(const CanvasInput& in) {
  // A drag that left the canvas is ended first, because the range check below would otherwise drop
  // the event.
  if (EndDragBesideCanvas(in.x)) return;
  if (in.x < 0 || in.x > WaveView.canvasWidth || FileFieldEmpty()) return;
  if (WaveViewUsable() && WaveView.bytesPerColumn > 0) {
    const HSTREAM s = WaveView.decodeStream;
    // The byte under the pointer is the view's begin in bytes plus bytesPerColumn for each column;
    // for example, 1000 bytes per column at x 50 adds 50000.
    const std::int64_t b = SecondsToBytes(s, LabelTime(WaveLabel::ViewBegin)) + WaveView.bytesPerColumn * in.x;
    gui::SetGadgetToolTip(kWaveformCanvas, FormatTime(BytesToSeconds(s, b)));
  }
  switch (in.eventType) {
    case gui::kTypeLeftButtonDown:
      // While selectDragging is 1, mouse moves extend the selection; the button release clears it.
      WaveView.selectDragging = 1;
      WaveView.cursorColumn = in.x;
      DrawCursorLine();
      UpdateSelection(in.x);
      break;
    case gui::kTypeMouseMove:
      if (WaveView.selectDragging == 1) UpdateSelection(in.x);
      break;
    case gui::kTypeLeftButtonUp:
      WaveView.selectDragging = 0;
      break;
    case gui::kTypeMouseWheel:
      OnCanvasWheel(in.wheelDelta);
      break;
    case gui::kTypeKeyDown:
      if (in.key != kSpaceKey) break;
      if (IsPreviewing()) StopPreview();
      else TogglePreview();
      break;
    default:
      break;
  }
}

}  // namespace jingles
