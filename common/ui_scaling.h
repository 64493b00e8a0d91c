// The UI scaling layer: every window and control of the three programs is created through
// it. It multiplies design geometry by global factors, registers every window and control
// with the geometry it was created with, and moves and resizes a window's registered
// controls in proportion when the window changes size.
//
// Invariants: the registries only grow (an entry is reset when its number is registered
// again); every resize is computed from the registered creation-time geometry, so repeated
// size events never accumulate rounding error. GUI thread only (asserted where windows and
// controls are registered).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/gui/types.h"

inline constexpr int kScaledFontMin = 7;
inline constexpr int kScaledFontMax = 25;
// The font factor of all three programs (LoadScaledFonts).
inline constexpr float kScaledFontFactor = 0.9f;

// Factors of the four coordinates; 1.0 until set, and again after ResetScaleFactors.
struct ScaleAxes {
  float x = 1.0f, y = 1.0f, width = 1.0f, height = 1.0f;
};

struct ScaleFactorSet {
  float font = kScaledFontFactor;
  ScaleAxes gadget;
  ScaleAxes window;
  int scaleImages = 1;
};

struct WindowEntry {
  std::string name;
  std::int64_t window = -1;
  std::int64_t x = 0, y = 0, width = 0, height = 0;
};

struct GadgetEntry {
  std::string name;
  std::int64_t gadget = -1;
  std::int64_t window = -1;
  std::int64_t x = 0, y = 0, width = 0, height = 0;
  std::int64_t image = -1;        // source image of an image control, -1 when none
  std::int64_t scaledImage = -1;  // the copy the control shows, -1 when none
};

// The layer's state, members of the program's support state (common/program_support.h).
extern ScaleFactorSet& ScaleFactors;
// Keyed by the object number in upper-case hexadecimal without leading zeros.
extern std::map<std::string, WindowEntry>& WindowRegistry;
extern std::map<std::string, GadgetEntry>& GadgetRegistry;
// Font handles by point size; entries 7 to 25 are filled by LoadScaledFonts, 0 elsewhere.
extern std::array<gui::Handle, kScaledFontMax + 1>& ScaledFonts;

// NearestInt: v rounded to the nearest integer, a tie going to the even neighbour.
std::int64_t NearestInt(double v);
// RegistryKey: the registries' key of an object number ("1F" for 31, "0" for 0).
std::string RegistryKey(std::int64_t number);

void ResetScaleFactors();
void SetWindowScale(float x, float y, float width, float height);
// SetGadgetScale: also makes ScaledFonts[nearest(height x font factor x 10)], clamped to
// 7..25, the default font of gadgets created afterwards.
void SetGadgetScale(float x, float y, float width, float height, int scaleImages);
// LoadScaledFonts: fills ScaledFonts with the default face at 7..25 points, sets the font
// factor to 0.9 and makes the size-9 font the default font of later gadgets.
void LoadScaledFonts();

// OpenScaledWindow: number or -1; returns the opening result, 0 on failure (nothing is
// registered then). A coordinate of -65535 (system placement) is passed on unscaled.
std::int64_t OpenScaledWindow(std::string_view name, int number, int x, int y, int width,
                              int height, std::string_view title, unsigned flags,
                              gui::Handle parent);
// CreateScaledGadget: kind 1..33 in the window whose gadget list is current; returns the
// creation result, 0 on failure or for another kind (nothing registered).
std::int64_t CreateScaledGadget(int kind, std::string_view name, int number, int x, int y,
                                int width, int height, std::string_view text,
                                std::int64_t p1, std::int64_t p2, std::int64_t p3,
                                unsigned flags);
// ResizeScaledGadget: scales each coordinate but -65535, which stays unchanged; the
// registry is not touched.
void ResizeScaledGadget(int gadget, int x, int y, int width, int height);
// ResizeRegisteredGadgets: answers a size event of the window. Does nothing for a window
// without a registry entry or whose registered width, or height less fixedHeight, is 0.
void ResizeRegisteredGadgets(int window, int fixedHeight, int scaleFonts, int scaleImages);

int FindImageByHandle(gui::Handle handle);   // -1 when no live image has it
int FindWindowByHandle(gui::Handle handle);  // -1 when no live window has it
