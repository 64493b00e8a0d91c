// The largest size of the cursor label's font, apart from the font's routines
// so that the view's state record can size its table of loaded fonts.
#pragma once

// The largest size the label takes.
inline constexpr int kCursorFontLargestPoints = 16;
