// Numbered fonts by face, size in points and style. A face the system lacks is replaced
// by a metric-compatible one where there is one ("Courier New" by Liberation Mono,
// "Arial" by Liberation Sans, "Times New Roman" by Liberation Serif), else by the
// system's default face.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gui/types.h"

namespace gui {

enum FontStyle : unsigned { kFontBold = 1u, kFontItalic = 2u, kFontUnderline = 4u };

// LoadFont: fixed number or kAny; 0 on failure (size < 1), else the assigned number or
// the font's handle.
std::int64_t LoadFont(int number, std::string_view face, int points, unsigned style = 0);
void FreeFont(int font);
bool IsFont(int font);
Handle FontHandle(int font);           // 0 for an unknown number
std::string FontFace(int font);        // the face actually used (after any fallback)
int FontPoints(int font);
std::string DefaultFontFace();         // the system's default face
// FontTextWidth / FontLineHeight: how wide `text` is, and how high a line, in pixels as a
// gadget shows them in the font with that handle (0: the toolkit's default font).
int FontTextWidth(Handle font, std::string_view text);
int FontLineHeight(Handle font);

// SetDefaultGadgetFont: the font of gadgets created from now on (0: the toolkit's own).
void SetDefaultGadgetFont(Handle font);
Handle DefaultGadgetFont();

}  // namespace gui
