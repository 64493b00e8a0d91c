// The cursor, the selection and the clicks beside the canvas.
#pragma once
#include <cstdint>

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

// CanvasEventColumn: the column of the canvas event fetched last, counted from the
// canvas's left edge; negative or beyond canvasWidth when the pointer was beside it (the
// canvas keeps the pointer while a button is held over it).
std::int64_t CanvasEventColumn();

// EndDragBesideCanvas: a canvas event at column x while a selection is being dragged,
// with the pointer beside the canvas (x < 0 or x > canvasWidth): the drag ends there,
// its selection reaching the view's begin (left) or end (right) from the anchor, as when
// the window sees the pointer leave. True when it took the event so; the canvas handlers
// then do nothing more with it. After it, pointer moves select nothing until the next
// press.
bool EndDragBesideCanvas(std::int64_t x);

// OnCanvasSelectEvent: the canvas events that move the cursor and select, at column x:
// a left press puts the cursor there and starts a drag (clearing the selection), a move
// while dragging extends the selection, the release ends the drag.
void OnCanvasSelectEvent(int eventType, std::int64_t x);
