// The cursor time label's font: the default face, bold, at the largest size up to 16
// points at which a whole time text fits the label, so that no digit is cut off at any
// window size.
#pragma once
#include "waveview/cursor_font_size.h"

// CursorFontPoints: the largest bold size from 16 down to 7 points at which
// "00:00.0000" fits `width` x `height` pixels; 7 when none does.
int CursorFontPoints(int width, int height);

// FitCursorFont: gives the label `label` the font of CursorFontPoints for its current
// size; fonts are loaded once a size and kept for the run (SharedEditor.cursorFonts).
void FitCursorFont(int label);
