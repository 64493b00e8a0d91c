// The UI scaling layer over the GUI layer's numbered windows and gadgets.
#include "common/ui_scaling.h"

#include <cassert>
#include <cmath>

#include "common/gui_thread.h"
#include "platform/gui/fonts.h"
#include "platform/gui/gadgets.h"
#include "platform/gui/images.h"
#include "platform/gui/windows.h"

namespace {

// Means "leave this coordinate alone" (system placement for windows). It is passed on unscaled,
// since scaling it would turn it into a real coordinate.
constexpr int kUnchanged = -65535;

// Scaled: nearest(value x factor) with the product formed in single precision.
std::int64_t Scaled(std::int64_t value, float factor) {
  // The product is formed in single precision, then rounded with ties to even: 15 × 1.5 = 22.5
  // gives 22, and 17 × 1.5 = 25.5 gives 26.
  return NearestInt(static_cast<float>(value) * factor);
}

// Keeps a computed point size within the ScaledFonts entries that LoadScaledFonts fills.
int ClampFontSize(std::int64_t size) {
  if (size < kScaledFontMin) return kScaledFontMin;
  if (size > kScaledFontMax) return kScaledFontMax;
  return static_cast<int>(size);
}

// Saturates a 64-bit scaled value to the int range the GUI calls take, instead of letting it wrap.
int ToInt(std::int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

// KindOf: the GUI layer's kind for each of the 33 kinds; kNone for the two kinds the
// toolkit cannot build (web view, code editor) and for numbers outside 1..33.
gui::Kind KindOf(int kind) {
  using gui::Kind;
  // Indexed by kind number. Slot 0 and the unsupported kinds hold kNone, so CreateScaledGadget
  // refuses them.
  static const Kind kKinds[34] = {
      Kind::kNone,        Kind::kButton,    Kind::kText,       Kind::kLabel,     Kind::kCheckBox,
      Kind::kOption,      Kind::kListBox,   Kind::kFrame,      Kind::kCombo,     Kind::kImage,
      Kind::kHyperlink,   Kind::kContainer, Kind::kReportList, Kind::kIpAddress, Kind::kProgressBar,
      Kind::kScrollBar,   Kind::kScrollArea, Kind::kTrackBar,  Kind::kNone,      Kind::kImageButton,
      Kind::kCalendar,    Kind::kDate,      Kind::kEditor,     Kind::kFileList,  Kind::kFileTree,
      Kind::kFileCombo,   Kind::kSpin,      Kind::kTree,       Kind::kPanel,     Kind::kSplitter,
      Kind::kDocumentArea, Kind::kNone,     Kind::kShortcut,   Kind::kCanvas,
  };
  return (kind >= 1 && kind <= 33) ? kKinds[kind] : Kind::kNone;
}

// ShowScaledCopy: a new copy of the source image at the given size, shown by the image
// control; returns the copy's number, -1 when the source is gone.
std::int64_t ShowScaledCopy(int gadget, int source, std::int64_t width, std::int64_t height,
                            bool resize) {
  // A fresh copy each time leaves the source at its original size, so every later rescale starts
  // from the source and not from an already shrunken copy.
  const std::int64_t copy = gui::CopyImage(source, gui::kAny);
  if (copy == 0) return -1;
  const int n = static_cast<int>(copy);
  // Each side is kept at least 1 pixel.
  if (resize) gui::ResizeImage(n, ToInt(std::max<std::int64_t>(1, width)), ToInt(std::max<std::int64_t>(1, height)));
  gui::SetGadgetImage(gadget, gui::ImageHandle(n));
  return n;
}

}  // namespace

// NearestInt: ties go to the even neighbour whatever the floating-point rounding mode.
std::int64_t NearestInt(double v) {
  // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3 with a
  // difference of 0.5, and fmod(-3, 2) is -1, so the result is -2.
  const double f = std::floor(v);
  const double diff = v - f;
  double r = f;
  if (diff > 0.5) r = f + 1.0;
  else if (diff == 0.5) r = (std::fmod(f, 2.0) == 0.0) ? f : f + 1.0;
  return static_cast<std::int64_t>(r);
}

std::string RegistryKey(std::int64_t number) {
  static const char kHex[] = "0123456789ABCDEF";
  // Negative numbers are keyed by their two's-complement bits, so -1 gives sixteen F digits.
  auto u = static_cast<std::uint64_t>(number);
  if (u == 0) return "0";
  std::string out;
  while (u != 0) {
    // Digits are prepended from the lowest nibble up, so a key never has leading zeros.
    out.insert(out.begin(), kHex[u & 0xF]);
    u >>= 4;
  }
  return out;
}

// The font factor and scaleImages keep their values.
void ResetScaleFactors() {
  ScaleFactors.gadget = ScaleAxes{};
  ScaleFactors.window = ScaleAxes{};
}

void SetWindowScale(float x, float y, float width, float height) { ScaleFactors.window = {x, y, width, height}; }

void SetGadgetScale(float x, float y, float width, float height, int scaleImages) {
  ScaleFactors.gadget = {x, y, width, height};
  ScaleFactors.scaleImages = scaleImages;
  // The point size is height factor × font factor × 10: height 1.0 with font 0.9 gives 9, and
  // height 2.0 gives 18.
  const float product = height * ScaleFactors.font * 10.0f;
  // The font becomes the default only for gadgets created after this call.
  gui::SetDefaultGadgetFont(ScaledFonts[static_cast<size_t>(ClampFontSize(NearestInt(product)))]);
}

void LoadScaledFonts() {
  const std::string face = gui::DefaultFontFace();
  for (int size = kScaledFontMin; size <= kScaledFontMax; ++size) {
    // A font that fails to load leaves a 0 handle in its slot.
    const std::int64_t n = gui::LoadFont(gui::kAny, face, size);
    ScaledFonts[static_cast<size_t>(size)] = n != 0 ? gui::FontHandle(static_cast<int>(n)) : 0;
  }
  // The default chosen here ignores any gadget height factor; a later SetGadgetScale applies that
  // factor. SetGadgetScale finds real fonts only once this has run.
  ScaleFactors.font = kScaledFontFactor;
  const float product = ScaleFactors.font * 10.0f;
  gui::SetDefaultGadgetFont(ScaledFonts[static_cast<size_t>(ClampFontSize(NearestInt(product)))]);
}

std::int64_t OpenScaledWindow(std::string_view name, int number, int x, int y, int width,
                              int height, std::string_view title, unsigned flags,
                              gui::Handle parent) {
  assert(OnGuiThread());
  // Window factors also scale the position, except for the -65535 placement value.
  const std::int64_t sx = x == kUnchanged ? x : Scaled(x, ScaleFactors.window.x);
  const std::int64_t sy = y == kUnchanged ? y : Scaled(y, ScaleFactors.window.y);
  const std::int64_t sw = Scaled(width, ScaleFactors.window.width);
  const std::int64_t sh = Scaled(height, ScaleFactors.window.height);
  const std::int64_t result =
      gui::OpenWindow(number, ToInt(sx), ToInt(sy), ToInt(sw), ToInt(sh), title, flags, parent);
  // Failure returns before anything is registered, so the registry holds only windows that opened.
  if (result == 0) return 0;
  // The key is the number the window is known by: the returned number when -1 was asked for,
  // otherwise the requested number.
  const std::int64_t n = number == -1 ? result : number;
  WindowEntry e;
  e.name = std::string(name);
  e.window = n;
  e.x = sx;
  e.y = sy;
  e.width = sw;
  e.height = sh;
  // The stored scaled geometry is the base from which every later resize ratio is computed.
  // Opening the same number again replaces the entry.
  WindowRegistry[RegistryKey(n)] = std::move(e);
  return result;
}

std::int64_t CreateScaledGadget(int kind, std::string_view name, int number, int x, int y,
                                int width, int height, std::string_view text,
                                std::int64_t p1, std::int64_t p2, std::int64_t p3,
                                unsigned flags) {
  assert(OnGuiThread());
  const gui::Kind k = KindOf(kind);
  // Kinds the toolkit cannot build are refused before anything is created or registered.
  if (k == gui::Kind::kNone) return 0;
  const std::int64_t sx = Scaled(x, ScaleFactors.gadget.x);
  const std::int64_t sy = Scaled(y, ScaleFactors.gadget.y);
  const std::int64_t sw = Scaled(width, ScaleFactors.gadget.width);
  const std::int64_t sh = Scaled(height, ScaleFactors.gadget.height);
  const std::int64_t result = gui::CreateGadgetOfKind(k, number, ToInt(sx), ToInt(sy), ToInt(sw),
                                                      ToInt(sh), text, p1, p2, p3, flags);
  if (result == 0) return 0;
  const std::int64_t n = number == -1 ? result : number;
  GadgetEntry e;
  e.name = std::string(name);
  e.gadget = n;
  // The owning window is the one whose gadget list is current, found by its handle; it is -1 when
  // no live window has that handle.
  e.window = FindWindowByHandle(gui::UseGadgetList(0));
  e.x = sx;
  e.y = sy;
  e.width = sw;
  e.height = sh;
  // For image kinds p1 is taken as an image handle. Only a live image the layer can find gets a
  // scaled copy.
  if ((k == gui::Kind::kImage || k == gui::Kind::kImageButton) && p1 != 0) {
    e.image = FindImageByHandle(static_cast<gui::Handle>(p1));
    if (e.image != -1) {
      const int source = static_cast<int>(e.image);
      const std::int64_t w = Scaled(gui::ImageWidth(source), ScaleFactors.gadget.width);
      const std::int64_t h = Scaled(gui::ImageHeight(source), ScaleFactors.gadget.height);
      // With scaleImages off, the copy keeps the source size but is still shown.
      e.scaledImage = ShowScaledCopy(static_cast<int>(n), source, w, h, ScaleFactors.scaleImages != 0);
    }
  }
  GadgetRegistry[RegistryKey(n)] = std::move(e);
  return result;
}

void ResizeScaledGadget(int gadget, int x, int y, int width, int height) {
  // The registry is not updated here, so a later ResizeRegisteredGadgets places the gadget from
  // its registered geometry again.
  auto scale = [](int v, float f) { return v == kUnchanged ? v : ToInt(Scaled(v, f)); };
  // The GUI layer's "unchanged" value is the same -65535.
  gui::ResizeGadget(gadget, scale(x, ScaleFactors.gadget.x), scale(y, ScaleFactors.gadget.y),
                    scale(width, ScaleFactors.gadget.width), scale(height, ScaleFactors.gadget.height));
}

// ResizeRegisteredGadgets: ratios of the window's inner size to its registered size; a
// window never registered, or registered with a zero width or a height equal to the
// fixed part, has no ratio and nothing is moved.
void ResizeRegisteredGadgets(int window, int fixedHeight, int scaleFonts, int scaleImages) {
  auto it = WindowRegistry.find(RegistryKey(window));
  if (it == WindowRegistry.end()) return;
  const WindowEntry& w = it->second;
  // Guards the divisions below; the window must also still exist.
  if (w.width == 0 || w.height - fixedHeight == 0) return;
  if (!gui::IsWindow(window)) return;
  // For example, registered 400 × 300 with fixedHeight 20 and now 600 wide and 300 high: xr = 1.5
  // and yr = 280 / 280 = 1.0.
  const float xr = static_cast<float>(gui::WindowWidth(window)) / static_cast<float>(w.width);
  // fixedHeight is taken out of both heights, so a strip of that height does not stretch the
  // vertical ratio.
  const float yr = static_cast<float>(gui::WindowHeight(window) - fixedHeight) /
                   static_cast<float>(w.height - fixedHeight);
  // Only gadgets registered to this window are handled. Gadgets that no longer exist are skipped
  // but stay registered.
  for (auto& [key, g] : GadgetRegistry) {
    if (g.window != window) continue;
    const int gadget = static_cast<int>(g.gadget);
    if (!gui::IsGadget(gadget)) continue;
    // Always scaled from the creation geometry, so repeated size events do not compound rounding.
    gui::ResizeGadget(gadget, ToInt(Scaled(g.x, xr)), ToInt(Scaled(g.y, yr)),
                      ToInt(Scaled(g.width, xr)), ToInt(Scaled(g.height, yr)));
    if (scaleFonts) {
      // The font follows only the vertical ratio: yr 2.0 with height factor 1.0 and font 0.9 gives
      // 18 points.
      const float product = yr * (ScaleFactors.gadget.height * ScaleFactors.font) * 10.0f;
      gui::SetGadgetFont(gadget, ScaledFonts[static_cast<size_t>(ClampFontSize(NearestInt(product)))]);
    }
    const gui::Kind k = gui::GadgetKind(gadget);
    // The kind is read from the live gadget, and the source image must still exist.
    if (scaleImages && (k == gui::Kind::kImage || k == gui::Kind::kImageButton) && g.image != -1) {
      const int source = static_cast<int>(g.image);
      if (!gui::IsImage(source)) continue;
      // The previous copy is freed before a new one replaces it, so copies do not pile up across
      // size events.
      if (g.scaledImage != -1) gui::FreeImage(static_cast<int>(g.scaledImage));
      // Copy size is source size × gadget factor × window ratio. Unlike at creation, the copy is
      // always resized here.
      const float iw = static_cast<float>(gui::ImageWidth(source)) * ScaleFactors.gadget.width;
      const float ih = static_cast<float>(gui::ImageHeight(source)) * ScaleFactors.gadget.height;
      g.scaledImage = ShowScaledCopy(gadget, source, NearestInt(xr * iw), NearestInt(yr * ih), true);
    }
  }
}

// Linear search over the live images; the first match wins.
int FindImageByHandle(gui::Handle handle) {
  for (int n : gui::LiveImages())
    if (gui::ImageHandle(n) == handle) return n;
  return -1;
}

// Linear search over the live windows; the first match wins.
int FindWindowByHandle(gui::Handle handle) {
  for (int n : gui::LiveWindows())
    if (gui::WindowHandle(n) == handle) return n;
  return -1;
}
