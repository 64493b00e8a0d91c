// Drawing the view's layers on the host's canvas.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/gui/types.h"
#include "waveview/wave_columns.h"

inline constexpr gui::Colour kWaveColour = gui::Rgb(75, 243, 167);
inline constexpr gui::Colour kLaneCentreColour = gui::Rgb(90, 202, 139);
inline constexpr gui::Colour kLaneDividerColour = gui::Rgb(70, 70, 70);
inline constexpr gui::Colour kCursorColour = gui::Rgb(255, 255, 0);
inline constexpr gui::Colour kSelectionXorColour = gui::Rgb(248, 248, 255);
inline constexpr gui::Colour kPlayLineColour = gui::Rgb(192, 192, 192);

// DrawWaveColumns: black canvas, column x showing entry x of `columns` (as many as the
// canvas is wide), the two lane centres and the divider; grabs ImageMarkers and
// ImageWaveform.
void DrawWaveColumns(std::span<const WaveColumn> columns);

// Markers over the waveform, inside a drawing open on the canvas. Columns are 64-bit and
// may lie anywhere; what lies beside the canvas is not drawn at all, so a marker far
// outside the view costs nothing.
// DrawMarkerLine: the dashed line of a marker at column x (3-pixel dashes from the top,
// 3-pixel gaps), nothing when x is not a column of the canvas.
void DrawMarkerLine(std::int64_t x, gui::Colour colour);
// kMarkerLabelReach: wider than any marker label (ten characters of an 8-point font).
inline constexpr std::int64_t kMarkerLabelReach = 400;
// MarkerLabelCanShow: a label whose left edge is at column x may show on the canvas.
bool MarkerLabelCanShow(std::int64_t x);
// DrawMarkerLabel: `text` in the drawing font, `front` on `back`, with its top-left
// corner at (x, y); nothing unless MarkerLabelCanShow(x).
void DrawMarkerLabel(std::int64_t x, int y, std::string_view text, gui::Colour front, gui::Colour back);

// DrawWaveformPlaceholder: the empty canvas with "Waveform not loaded"; grabs nothing.
void DrawWaveformPlaceholder();

// DrawCursorLine: ImageMarkers with the dotted cursor line at cursorColumn, grabbed as
// ImageCursor. Nothing while no waveform is shown.
void DrawCursorLine();

// HighlightColumns: ImageMarkers with columns first .. first + count - 1 combined with
// the selection colour by exclusive or, grabbed as ImageSelection.
void HighlightColumns(std::int64_t first, std::int64_t count);

// DrawSelection: HighlightColumns over the current selection: from cursorColumn, as many
// columns as lie between the selection's begin and end byte positions, so a redraw in
// the same range covers exactly the columns UpdateSelection drew.
void DrawSelection();
