// The cursor, the selection and the clicks beside the canvas.
#pragma once
#include <cstdint>

// ColumnOfTime: the canvas column of a time in the current view, counted from the view
// begin label's time, truncated toward zero. Stored times are cut to 0.1 ms, so a time
// written for a column's first frame can read up to that much early; it is counted in
// the column it was written for. 0 while the view is not usable.
std::int64_t ColumnOfTime(double seconds);

// UpdateCursorColumn: cursorColumn from the cursor label, in a view beginning at
// viewBegin seconds.
void UpdateCursorColumn(double viewBegin);

// UpdateSelection: the selection between cursorColumn (the anchor) and column x, or, when
// x is the anchor, no selection (labels "00:00.0000", cursor at x's time, marker controls
// refreshed). The cursor label always holds the selection's begin.
void UpdateSelection(std::int64_t x);

// OnWindowClick: a window event outside the gadgets, from the editor's dispatch; reads
// the pointer's position in the window.
void OnWindowClick(int event, int window);
// OnWindowClickAt: the same with the pointer at (x, y) of the window's inner area, -1
// when outside it. A drag that leaves the canvas sideways ends the selection at the
// view's begin or end; a left click beside the canvas puts the cursor there.
void OnWindowClickAt(int event, int x, int y);

// CanvasColumnUnderPointer: the column under the pointer, or -1 when it is not over the
// canvas's columns 0 .. canvasWidth or no file is named.
std::int64_t CanvasColumnUnderPointer();

// OnCanvasSelectEvent: the canvas events that move the cursor and select, at column x:
// a left press puts the cursor there and starts a drag (clearing the selection), a move
// while dragging extends the selection, the release ends the drag.
void OnCanvasSelectEvent(int eventType, std::int64_t x);
