// Pixel drawing on a canvas or an image, in the system's terms: boxes, plots, lines,
// images, text on an opaque background, an exclusive-or mode done on the pixels, and
// grabbing rectangles into numbered images.
//
// Invariant: at most one drawing is open; `target` points into the canvas's picture or
// the image record, and the canvas or image is looked up again by number on every call,
// so a target freed while drawing ends the drawing instead of being written.
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include "platform/gui/canvas.h"
#include "platform/gui/canvas_widget.h"
#include "platform/gui/internal.h"

namespace gui {

using namespace detail;

namespace {

struct Drawing {
  bool open = false;
  DrawTarget target{DrawTarget::Kind::kCanvas, -1};
  int mode = kDrawDefault;
  QFont font;
  bool hasFont = false;
} drawing;

std::uint64_t operations = 0;  // drawing operations run on an open drawing

CanvasWidget* CanvasOf(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr || g->kind != Kind::kCanvas) return nullptr;
  return static_cast<CanvasWidget*>(g->widget.data());
}

// Picture: the image being drawn on, nullptr when the drawing is closed or its target
// has gone.
QImage* Picture() {
  if (!drawing.open) return nullptr;
  if (drawing.target.kind == DrawTarget::Kind::kCanvas) {
    CanvasWidget* c = CanvasOf(drawing.target.number);
    return c ? &c->picture() : nullptr;
  }
  ImageRec* r = FindImage(drawing.target.number);
  return r ? &r->image : nullptr;
}

QRgb ToRgb(Colour c) { return qRgb(static_cast<int>(Red(c)), static_cast<int>(Green(c)), static_cast<int>(Blue(c))); }
Colour FromRgb(QRgb p) { return Rgb(static_cast<unsigned>(qRed(p)), static_cast<unsigned>(qGreen(p)), static_cast<unsigned>(qBlue(p))); }

// Put: one pixel in the current mode; outside the picture nothing happens.
void Put(QImage& img, int x, int y, QRgb colour) {
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return;
  auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
  if (drawing.mode == kDrawXor) line[x] = 0xFF000000u | ((line[x] ^ colour) & 0x00FFFFFFu);
  else line[x] = colour;
}

QFont CurrentFont() { return drawing.hasFont ? drawing.font : QApplication::font(); }

}  // namespace

int CanvasMouseX(int canvas) { auto* c = CanvasOf(canvas); return c ? c->eventX : 0; }
int CanvasMouseY(int canvas) { auto* c = CanvasOf(canvas); return c ? c->eventY : 0; }
int CanvasWheelDelta(int canvas) { auto* c = CanvasOf(canvas); return c ? c->eventWheel : 0; }
int CanvasKey(int canvas) { auto* c = CanvasOf(canvas); return c ? c->eventKey : 0; }

bool StartDrawing(DrawTarget target) {
  S();
  if (drawing.open) return false;
  drawing = Drawing{};
  drawing.open = true;
  drawing.target = target;
  if (Picture() == nullptr) {
    drawing.open = false;
    return false;
  }
  return true;
}

void StopDrawing() {
  if (!drawing.open) return;
  if (drawing.target.kind == DrawTarget::Kind::kCanvas)
    if (CanvasWidget* c = CanvasOf(drawing.target.number)) c->update();
  drawing.open = false;
}

int OutputWidth() { QImage* p = Picture(); return p ? p->width() : 0; }
int OutputHeight() { QImage* p = Picture(); return p ? p->height() : 0; }

void DrawingMode(int mode) { drawing.mode = mode; }

void Box(int x, int y, int w, int h, Colour colour) {
  QImage* p = Picture();
  if (p == nullptr) return;
  ++operations;
  if (w <= 0 || h <= 0) return;
  const QRect r = QRect(x, y, w, h).intersected(p->rect());
  const QRgb c = ToRgb(colour);
  for (int yy = r.top(); yy <= r.bottom(); ++yy)
    for (int xx = r.left(); xx <= r.right(); ++xx) Put(*p, xx, yy, c);
}

void Plot(int x, int y, Colour colour) {
  QImage* p = Picture();
  if (p == nullptr) return;
  ++operations;
  Put(*p, x, y, ToRgb(colour));
}

// LineXY: Bresenham, each pixel once (so an exclusive-or line is reversible).
void LineXY(int x1, int y1, int x2, int y2, Colour colour) {
  QImage* p = Picture();
  if (p == nullptr) return;
  ++operations;
  const QRgb c = ToRgb(colour);
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Put(*p, x1, y1, c);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x1 += sx; }
    if (e2 <= dx) { err += dx; y1 += sy; }
  }
}

void DrawImage(Handle image, int x, int y) {
  QImage* p = Picture();
  ImageRec* r = ImageFromHandle(image);
  if (p == nullptr || r == nullptr) return;
  ++operations;
  if (&r->image == p) return;
  QPainter painter(p);
  painter.drawImage(x, y, r->image);
}

void DrawImageScaled(Handle image, int x, int y, int w, int h) {
  QImage* p = Picture();
  ImageRec* r = ImageFromHandle(image);
  if (p == nullptr || r == nullptr) return;
  ++operations;
  if (w <= 0 || h <= 0) return;
  const QImage src = r->image.copy();
  QPainter painter(p);
  painter.drawImage(QRect(x, y, w, h), src);
}

void DrawingFont(Handle font) {
  FontRec* f = FontFromHandle(font);
  drawing.hasFont = f != nullptr;
  if (f) drawing.font = f->font;
}

// DrawText: the text is rendered black on white into a mask first, so that every mode
// (opaque, transparent, exclusive-or) works on whole pixels the same way.
int DrawText(int x, int y, std::string_view text, Colour front, Colour back) {
  QImage* p = Picture();
  if (p == nullptr) return x;
  ++operations;
  const QFont font = CurrentFont();
  const QFontMetrics fm(font);
  const QString s = ToQ(text);
  const int w = fm.horizontalAdvance(s), h = fm.height();
  if (w <= 0 || h <= 0) return x + std::max(0, w);
  QImage mask(w, h, QImage::Format_Grayscale8);
  mask.fill(0);
  {
    QPainter mp(&mask);
    mp.setFont(font);
    mp.setPen(Qt::white);
    mp.drawText(0, fm.ascent(), s);
  }
  const QRgb fc = ToRgb(front), bc = ToRgb(back);
  for (int yy = 0; yy < h; ++yy) {
    const uchar* m = mask.constScanLine(yy);
    for (int xx = 0; xx < w; ++xx) {
      const int a = m[xx];
      if (drawing.mode == kDrawTransparent && a == 0) continue;
      QRgb c;
      if (drawing.mode == kDrawXor) {
        if (a < 128) continue;
        c = fc;
      } else if (drawing.mode == kDrawTransparent) {
        const QRgb under = (x + xx >= 0 && y + yy >= 0 && x + xx < p->width() && y + yy < p->height())
                               ? p->pixel(x + xx, y + yy) : bc;
        c = qRgb((qRed(fc) * a + qRed(under) * (255 - a)) / 255, (qGreen(fc) * a + qGreen(under) * (255 - a)) / 255,
                 (qBlue(fc) * a + qBlue(under) * (255 - a)) / 255);
      } else {
        c = qRgb((qRed(fc) * a + qRed(bc) * (255 - a)) / 255, (qGreen(fc) * a + qGreen(bc) * (255 - a)) / 255,
                 (qBlue(fc) * a + qBlue(bc) * (255 - a)) / 255);
      }
      Put(*p, x + xx, y + yy, c);
    }
  }
  return x + w;
}

std::uint64_t DrawingOperations() { return operations; }

int TextWidth(std::string_view text) { return QFontMetrics(CurrentFont()).horizontalAdvance(ToQ(text)); }
int TextHeight(std::string_view) { return QFontMetrics(CurrentFont()).height(); }

Colour Point(int x, int y) {
  QImage* p = Picture();
  if (p == nullptr || !p->rect().contains(x, y)) return 0;
  return FromRgb(p->pixel(x, y));
}

std::int64_t GrabDrawingImage(int image, int x, int y, int w, int h) {
  QImage* p = Picture();
  if (p == nullptr || w <= 0 || h <= 0) return 0;
  QImage out = p->copy(QRect(x, y, w, h));  // outside the picture: black
  // The target may be the image being replaced; `p` is not used after this point.
  return StoreImage(image, std::move(out));
}

}  // namespace gui
