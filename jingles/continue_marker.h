// The jingle's one marker, "Continue": placing it at the cursor, deleting
// it, drawing it over the waveform, the marker buttons, and the canvas's
// mouse and keyboard handling. GUI thread only.
#pragma once
#include <cstdint>
#include <string_view>

namespace jingles {


// AddContinueMarker / DeleteContinueMarker: while the marker combo shows
// "Continue", the Continue value becomes the cursor label's text, or empty;
// then, in every case, the markers are redrawn over the bare waveform, the
// cursor drawn, the buttons refreshed and the canvas given the focus.
void AddContinueMarker(int eventType = 0);
void DeleteContinueMarker(int eventType = 0);
// OnJingleMarkerTypeChange: the marker combo's handler.
void OnJingleMarkerTypeChange(int eventType = 0);
// RefreshJingleMarkerControls: the editor's refresh role: while the combo
// shows "Continue", Add is enabled exactly when no continue point is set and
// Delete exactly when one is.
void RefreshJingleMarkerControls();

// DrawJingleMarkers: the editor's redraw role: image `baseImage`
// (ImageMarkers or ImageWaveform) on the canvas, the continue line and its
// label over it, grabbed as ImageMarkers. Nothing while the image is missing.
void DrawJingleMarkers(int baseImage);
// DrawContinueMarker: one pass of the marker `name` at time text `value`
// (shown or stored form; empty draws nothing) in the drawing under way: pass
// 0 its dashed line, pass 1 its label " name " in `font`, at row `row` from
// the top (`top`) or from the bottom. Nothing while the view has no columns.
void DrawContinueMarker(std::string_view name, bool top, std::string_view value, int font, int row, int pass);

// CanvasInput: one canvas event as the handler sees it.
struct CanvasInput {
  int eventType = 0;
  std::int64_t x = -1;  // the event's column, counted from the canvas's left edge
  int wheelDelta = 0;   // notches, -1 towards the user (wheel events)
  int key = 0;          // key code (key down events)
};
// OnJingleCanvasEvent: the canvas's handler; reads the pointer, the wheel and
// the key of the event and passes them on.
void OnJingleCanvasEvent(int eventType);
// OnJingleCanvasInput: an event over column x. While a selection is dragged,
// an event beside the canvas ends the drag at the view's begin or end.
// Otherwise ignored unless 0 <= x <= canvasWidth and a file is named. Sets
// the time tooltip; a left press puts the cursor there and starts a drag, a
// move while dragging extends the selection, the release ends it; the wheel
// zooms (towards the user out unless the whole file shows, away in unless
// refused); space starts or stops the preview. Right clicks and double
// clicks do nothing more.
void OnJingleCanvasInput(const CanvasInput& input);

}  // namespace jingles
