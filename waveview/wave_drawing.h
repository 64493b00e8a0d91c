// Drawing the view's layers on the host's canvas.
#pragma once
#include <cstdint>
#include <span>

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
