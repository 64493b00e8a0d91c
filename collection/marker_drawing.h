// The song's markers drawn over the waveform: a dashed line and a short label
// per set marker, one per beat of the two beat lists, and the hatched skip
// range. Reads the marker fields at each redraw; keeps nothing between them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gui/types.h"
#include "waveview/view_columns.h"

namespace collection {

inline constexpr gui::Colour kMarkerLineColour = gui::Rgb(255, 150, 0);
inline constexpr gui::Colour kMarkerLabelColour = gui::Rgb(0, 0, 0);
inline constexpr gui::Colour kMarkerLabelBack = gui::Rgb(255, 255, 204);
inline constexpr gui::Colour kSkipHatchColour = gui::Rgb(128, 128, 128);

enum class MarkerPass : std::uint8_t { kLines = 0, kLabels = 1 };

// MarkerLabelText: the ten characters drawn for a marker's label: a blank,
// the name shortened ("Intro loop end" gives "loop") to seven characters,
// padded after it, or, right-aligned, "/" + it padded before, and two blanks.
std::string MarkerLabelText(std::string_view name, bool rightAligned);

// DrawAllMarkers: the editor's marker layer: draws base image `baseImage`
// (ImageMarkers after a waveform redraw, ImageWaveform after a marker change)
// on the canvas, every line over it and every label over the lines, and
// grabs the result as ImageMarkers. While no waveform is usable only the base
// image is drawn.
void DrawAllMarkers(int baseImage);

// DrawMarker: one marker in one pass, inside an open drawing on the canvas,
// at its column of `columns`: `name` as in the marker table (it selects the
// marker's special rules and is its label's source), its row from the top
// (`top`) or the bottom, the value text, the row offset, and whether the
// label ends at the line. Nothing of it beside the canvas is drawn.
void DrawMarker(const ViewColumns& columns, std::string_view name, bool top, std::string_view value,
                std::int64_t row, MarkerPass pass, bool rightAligned);

}  // namespace collection
