// The canvas gadget's events and its pixel drawing. A canvas keeps its picture in an
// image of its own size; drawing changes that image and the canvas shows it when
// drawing stops.
//
// Canvas events (kEventGadget of the canvas, EventType):
//   kTypeMouseMove, kTypeLeftButtonDown, kTypeLeftButtonUp,
//   kTypeLeftDoubleClick  - the second press of a double click; no extra button-down
//                           comes with it (its release still gives kTypeLeftButtonUp),
//   kTypeRightClick       - the right button released over the canvas,
//   kTypeRightDoubleClick - the second right press; its release gives no right click,
//   kTypeMouseWheel       - one event per whole notch total: high-resolution deltas are
//                           added up and CanvasWheelDelta() gives the whole notches
//                           (-1 is one notch towards the user),
//   kTypeKeyDown          - CanvasKey() gives the key code (letters and digits as their
//                           upper-case character code, space 32, Return 13, Escape 27,
//                           arrows 37..40, F1 112 ...). Needs kCanvasKeyboard.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/gui/types.h"

namespace gui {

// Attributes of the canvas's current event (the last one fetched for that canvas).
int CanvasMouseX(int canvas);
int CanvasMouseY(int canvas);
int CanvasWheelDelta(int canvas);
int CanvasKey(int canvas);

// Drawing targets.
struct DrawTarget {
  enum class Kind { kCanvas, kImage } kind;
  int number;
};
inline DrawTarget CanvasOutput(int canvas) { return {DrawTarget::Kind::kCanvas, canvas}; }
inline DrawTarget ImageOutput(int image) { return {DrawTarget::Kind::kImage, image}; }

// StartDrawing: draws on the target until StopDrawing; false for an unknown target or
// while another drawing is open. StopDrawing shows a canvas's new picture.
bool StartDrawing(DrawTarget target);
void StopDrawing();
int OutputWidth();
int OutputHeight();

// DrawingMode: kDrawDefault paints colours as given; kDrawXor combines every pixel's
// red, green and blue with the colour by exclusive or (boxes, lines, plots, text);
// kDrawTransparent draws text without its background.
enum DrawMode : int { kDrawDefault = 0, kDrawXor = 1, kDrawTransparent = 2 };
void DrawingMode(int mode);

void Box(int x, int y, int w, int h, Colour colour);        // nothing for w or h <= 0
void Plot(int x, int y, Colour colour);                      // clipped
void LineXY(int x1, int y1, int x2, int y2, Colour colour);  // both ends included
void DrawImage(Handle image, int x, int y);                  // at its own size
void DrawImageScaled(Handle image, int x, int y, int w, int h);
// DrawingFont: the font (fonts.h handle) of later texts; 0 for the default font.
void DrawingFont(Handle font);
// DrawText: text with its top-left corner at (x, y), in front colour on an opaque back
// colour (or no background in kDrawTransparent); returns the x after the text.
int DrawText(int x, int y, std::string_view text, Colour front, Colour back);
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);
// Point: the colour of a pixel of the target (0 outside).
Colour Point(int x, int y);
// DrawingOperations: how many boxes, plots, lines, images and texts were drawn since the
// program started (also those wholly outside the target); for tests and diagnostics.
std::uint64_t DrawingOperations();
// GrabDrawingImage: copies the rectangle of the target into image `image` (fixed number
// or kAny; an existing image is replaced). Parts outside the target read as black.
// Returns 0 on failure, else the assigned number (kAny) or the image's handle.
std::int64_t GrabDrawingImage(int image, int x, int y, int w, int h);

}  // namespace gui
