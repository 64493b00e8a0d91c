// Changing the view range: zoom in around the cursor, zoom out, to the selection, to the
// whole file, and the redraw after a resize. Each keeps at least one frame a column,
// stops a running preview, redraws the markers and the cursor or selection, and keeps
// the zoom buttons and the wheel's two flags up to date.
#pragma once
#include <cstdint>

enum class ZoomMode : std::uint8_t { Perform = 0, TestOnly = 1 };

// ZoomInStep: TestOnly returns 1 when halving the view around the cursor still leaves
// canvasWidth frames, else 0, and changes nothing. Perform halves the view around the
// cursor, widened in 5 ms steps on each side up to canvasWidth frames; returns 1 when
// the range changed, 0 when the result would not be shorter than the view.
int ZoomInStep(ZoomMode mode);

// Button handlers (and the wheel's); the event type they are given is ignored.
void OnZoomInButton(int eventType = 0);
void ZoomOut(int eventType = 0);
void ZoomToSelection(int eventType = 0);
void ZoomFull(int eventType = 0);

// OnCanvasWheel: a wheel turn of `delta` whole notches over the canvas. Towards the user
// (any negative delta, however fast the turn) zooms out unless viewIsFull; away from
// the user zooms in unless zoomInDisabled.
void OnCanvasWheel(int delta);

// RedrawWaveformView: adopts the canvas's size, widens the range symmetrically while the
// canvas has more columns than the view has frames, and draws it again; the placeholder
// while no file is named, or the file is shorter than the canvas is wide.
void RedrawWaveformView();
