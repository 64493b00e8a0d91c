// Canvas input and painting.
#include "platform/gui/canvas_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "platform/gui/internal.h"

namespace gui::detail {

CanvasWidget::CanvasWidget(int number, bool keyboard) : number_(number) {
  setMouseTracking(true);
  setFocusPolicy(keyboard ? Qt::StrongFocus : Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, picture_);
}

// resizeEvent: the picture follows the widget's size; what was drawn stays in place and
// new area is white.
void CanvasWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  FitPicture();
}

void CanvasWidget::FitPicture() {
  if (!picture_.isNull() && picture_.size() == size().expandedTo(QSize(1, 1))) return;
  QImage next(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  next.fill(Qt::white);
  if (!picture_.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, picture_);
  }
  picture_ = std::move(next);
}

namespace {
QPoint Pos(const QMouseEvent* e) { return e->position().toPoint(); }
}  // namespace

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  QueueCanvasEvent(number_, kTypeMouseMove, Pos(e).x(), Pos(e).y(), 0, 0);
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  if (e->button() == Qt::LeftButton)
    QueueCanvasEvent(number_, kTypeLeftButtonDown, Pos(e).x(), Pos(e).y(), 0, 0);
}

// mouseReleaseEvent: a right release is a right click, except the release that ends a
// right double click.
void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    QueueCanvasEvent(number_, kTypeLeftButtonUp, Pos(e).x(), Pos(e).y(), 0, 0);
  } else if (e->button() == Qt::RightButton) {
    if (rightDoublePressed_) {
      rightDoublePressed_ = false;
      return;
    }
    if (rect().contains(Pos(e)))
      QueueCanvasEvent(number_, kTypeRightClick, Pos(e).x(), Pos(e).y(), 0, 0);
  }
}

// mouseDoubleClickEvent: stands in for the second press; no button-down is raised.
void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    QueueCanvasEvent(number_, kTypeLeftDoubleClick, Pos(e).x(), Pos(e).y(), 0, 0);
  } else if (e->button() == Qt::RightButton) {
    rightDoublePressed_ = true;
    QueueCanvasEvent(number_, kTypeRightDoubleClick, Pos(e).x(), Pos(e).y(), 0, 0);
  }
}

// wheelEvent: 120 eighths of a degree make one notch; smaller high-resolution steps add
// up, and only whole notches raise an event.
void CanvasWidget::wheelEvent(QWheelEvent* e) {
  wheelRemainder_ += e->angleDelta().y();
  const int notches = wheelRemainder_ / 120;
  if (notches == 0) return;
  wheelRemainder_ -= notches * 120;
  const QPoint p = e->position().toPoint();
  QueueCanvasEvent(number_, kTypeMouseWheel, p.x(), p.y(), notches, 0);
}

void CanvasWidget::keyPressEvent(QKeyEvent* e) {
  const QPoint p = mapFromGlobal(QCursor::pos());
  QueueCanvasEvent(number_, kTypeKeyDown, p.x(), p.y(), 0, KeyCode(e->key()));
}

// KeyCode: letters, digits and space keep their character code; the common named keys
// take the codes the system's handlers know.
int KeyCode(int k) {
  if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z) ||
      k == Qt::Key_Space)
    return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    default: return k & 0xFFFF;
  }
}

void SetCanvasEventAttributes(int gadget, const QueuedEvent& e) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr || g->kind != Kind::kCanvas) return;
  auto* c = static_cast<CanvasWidget*>(g->widget.data());
  c->eventX = e.mouseX;
  c->eventY = e.mouseY;
  c->eventWheel = e.wheel;
  c->eventKey = e.key;
}

}  // namespace gui::detail
