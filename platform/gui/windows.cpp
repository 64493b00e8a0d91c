// Numbered top-level windows.
#include "platform/gui/windows.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "platform/gui/internal.h"
#include "platform/gui/window_widget.h"

namespace gui {
namespace detail {

// Property of a window opened without a sizing border and never given bounds.
constexpr const char* kFixedByLayer = "orvelloFixedSize";

// Qt::Window makes the widget a top-level window even when a parent is given; OpenWindow passes
// nullptr and sets the full flags afterwards.
WindowWidget::WindowWidget(int number, QWidget* parent)
    : QWidget(parent, Qt::Window), number_(number) {}

// SetTimer: a timer fires TimerFired on the GUI thread; restarting replaces the interval.
void WindowWidget::SetTimer(int timer, int intervalMs) {
  // operator[] inserts a null pointer for a timer number not yet seen, so the reference lets a new
  // QTimer be stored in the map in place.
  QTimer*& t = timers_[timer];
  if (t == nullptr) {
    // The QTimer is parented to the widget, so deleting the window also deletes its timers.
    t = new QTimer(this);
    // The lambda captures the window and timer numbers by value rather than the widget, so
    // TimerFired receives plain numbers.
    const int window = number_;
    QObject::connect(t, &QTimer::timeout, [window, timer] { TimerFired(window, timer); });
  }
  // start on a running timer restarts it with the new interval; 0 or negative intervals are raised
  // to 1, so SetTimer(3, 0) fires about every millisecond.
  t->start(intervalMs < 1 ? 1 : intervalMs);
}

// An unknown timer number is ignored; deleting the QTimer stops it and drops its connection to the
// lambda.
void WindowWidget::KillTimer(int timer) {
  auto it = timers_.find(timer);
  if (it == timers_.end()) return;
  delete it->second;
  timers_.erase(it);
}

// closeEvent: the program decides whether the window closes.
void WindowWidget::closeEvent(QCloseEvent* e) {
  // Ignoring the event keeps the window open; only a later CloseWindow call destroys it.
  e->ignore();
  Queue({kEventCloseWindow, number_});
}

// resizeEvent: one size event per real change of the inner size.
void WindowWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A resize notice whose size matches the last one recorded queues nothing.
  if (width() == lastWidth_ && height() == lastHeight_) return;
  // lastWidth_ starts at -1, so the first resize notice only records the size and queues no event.
  const bool first = lastWidth_ < 0;
  lastWidth_ = width();
  lastHeight_ = height();
  if (!first) Queue({kEventSizeWindow, number_});
}

void WindowWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  // Moves of a hidden window, such as the placement OpenWindow makes before showing it, queue
  // nothing.
  if (isVisible()) Queue({kEventMoveWindow, number_});
}

// Clicks that no gadget took reach the window.
void WindowWidget::mousePressEvent(QMouseEvent* e) {
  // Other buttons, such as the middle button, queue nothing.
  if (e->button() == Qt::LeftButton) Queue({kEventLeftClick, number_});
  else if (e->button() == Qt::RightButton) Queue({kEventRightClick, number_});
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) Queue({kEventLeftDoubleClick, number_});
  else if (e->button() == Qt::RightButton) Queue({kEventRightDoubleClick, number_});
}

void WindowWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // ActivationChange arrives both on gaining and on losing activation; isActiveWindow picks which
  // event is queued.
  if (e->type() == QEvent::ActivationChange)
    Queue({isActiveWindow() ? kEventActivateWindow : kEventDeactivateWindow, number_});
}

}  // namespace detail

using detail::FindWindow;
using detail::kFixedByLayer;
using detail::S;
using detail::ToQ;
using detail::WindowWidget;

std::int64_t OpenWindow(int number, int x, int y, int width, int height,
                        std::string_view title, unsigned flags, Handle parent) {
  auto& s = S();
  // A zero width or height is accepted; only a negative size or an invalid number returns 0.
  if (!detail::ValidNumber(number) || width < 0 || height < 0) return 0;
  // Reopening under a fixed number closes the old window first, together with its gadgets, timers
  // and callbacks.
  if (number != kAny && FindWindow(number) != nullptr) CloseWindow(number);
  QWidget* parentWidget = nullptr;
  if (parent != 0) {
    // An owner handle that maps to no live window is ignored, and the window then opens without an
    // owner.
    const int p = WindowNumberOfHandle(parent);
    if (p >= 0) parentWidget = FindWindow(p);
  }
  const int n = detail::Assign(number, s.nextWindow);
  // An owned window is no child widget of its owner, so that disabling the owner (while
  // the owned window is open over it) leaves the owned window usable; it is kept above
  // its owner through the window system instead.
  auto* w = new WindowWidget(n, nullptr);
  Qt::WindowFlags wf = Qt::Window;
  if (flags & kWindowBorderless) {
    wf |= Qt::FramelessWindowHint;
  } else {
    // CustomizeWindowHint keeps only the title bar hints named here, so the title and close button
    // are always present, while the system menu, minimize and maximize appear only on request.
    wf |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (flags & kWindowSystemMenu) wf |= Qt::WindowSystemMenuHint;
    if (flags & kWindowMinimizeBox) wf |= Qt::WindowMinimizeButtonHint;
    if (flags & kWindowMaximizeBox) wf |= Qt::WindowMaximizeButtonHint;
  }
  w->setWindowFlags(wf);
  w->setWindowTitle(ToQ(title));
  w->resize(width, height);
  // Without kWindowSizeable the size is pinned with equal minimum and maximum; the property lets
  // ResizeWindow move that pin and lets WindowBounds lift it.
  if (!(flags & kWindowSizeable)) {
    w->setFixedSize(width, height);
    w->setProperty(kFixedByLayer, true);
  }
  QRect area;
  // With an owner, parent centring uses the owner's frame rectangle; without one, and for
  // kWindowScreenCentered, it uses the primary screen's available area.
  if (flags & kWindowParentCentered && parentWidget != nullptr) {
    area = parentWidget->frameGeometry();
  } else if (flags & (kWindowScreenCentered | kWindowParentCentered)) {
    if (QScreen* sc = QGuiApplication::primaryScreen()) area = sc->availableGeometry();
  }
  if (area.isValid()) {
    // Centring uses the requested inner size: an area of 1920x1040 at (0,0) with 800x600 places
    // the window at (560, 220).
    w->move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
  } else if (x != kIgnore || y != kIgnore) {
    // A kIgnore coordinate keeps the widget's current value; when both are kIgnore, no move is
    // made.
    w->move(x == kIgnore ? w->x() : x, y == kIgnore ? w->y() : y);
  }
  if (parentWidget != nullptr) {
    // winId creates native windows for both widgets, so that windowHandle is non-null and the
    // owner can be set as transient parent.
    parentWidget->winId();
    w->winId();
    if (w->windowHandle() != nullptr) w->windowHandle()->setTransientParent(parentWidget->windowHandle());
  }
  // The record holds the widget through a guarded pointer, which is tested with isNull and read
  // with data elsewhere.
  s.windows[n].widget = w;
  // Erases the record only when its pointer no longer holds a widget, so a record already refilled
  // by a newer window under the same number is kept.
  QObject::connect(w, &QObject::destroyed, [n] {
    auto& windows = S().windows;
    auto it = windows.find(n);
    if (it != windows.end() && it->second.widget.isNull()) windows.erase(it);
  });
  s.current = {w, n, nullptr};
  s.listStack.clear();
  // With kWindowInvisible the window stays hidden until HideWindow(n, false).
  if (!(flags & kWindowInvisible)) w->show();
  // kAny returns the assigned number; a fixed number returns the widget address, the same value
  // WindowHandle gives.
  return number == kAny ? n : static_cast<std::int64_t>(reinterpret_cast<Handle>(w));
}

// CloseWindow: the widget owns its gadgets and timers, so deleting it frees them all; the
// callbacks bound to the window or to its gadgets go with it.
void CloseWindow(int window) {
  auto& s = S();
  WindowWidget* w = FindWindow(window);
  if (w == nullptr) return;
  // Clears the current gadget list if it belongs to this window, so later gadgets never go into a
  // deleted widget.
  if (s.current.window == window) s.current = {};
  std::erase_if(s.listStack, [window](const detail::GadgetList& l) { return l.window == window; });
  // Gadget numbers are collected by owner while the records still name this window, before the
  // widget is deleted.
  std::vector<int> gadgets;
  for (const auto& [n, rec] : s.gadgets)
    if (rec.window == window) gadgets.push_back(n);
  detail::ForgetWindowEvents(window, gadgets);
  // Deleting fires the destroyed handler set in OpenWindow; the erase that follows is harmless if
  // that handler already removed the record.
  delete w;
  s.windows.erase(window);
}

bool IsWindow(int window) { return FindWindow(window) != nullptr; }

Handle WindowHandle(int window) { return reinterpret_cast<Handle>(FindWindow(window)); }

int WindowNumberOfHandle(Handle handle) {
  if (handle == 0) return -1;
  // Linear search by widget address; records whose widget is gone are skipped, so the handle of a
  // deleted window gives -1.
  for (auto& [n, rec] : S().windows)
    if (!rec.widget.isNull() && reinterpret_cast<Handle>(rec.widget.data()) == handle) return n;
  return -1;
}

std::vector<int> LiveWindows() {
  std::vector<int> out;
  for (auto& [n, rec] : S().windows)
    if (!rec.widget.isNull()) out.push_back(n);
  return out;
}

void SetWindowTitle(int window, std::string_view title) {
  if (auto* w = FindWindow(window)) w->setWindowTitle(ToQ(title));
}

std::string GetWindowTitle(int window) {
  auto* w = FindWindow(window);
  return w ? detail::FromQ(w->windowTitle()) : std::string();
}

void HideWindow(int window, bool hide) {
  if (auto* w = FindWindow(window)) w->setVisible(!hide);
}

void DisableWindow(int window, bool disable) {
  if (auto* w = FindWindow(window)) w->setEnabled(!disable);
}

bool IsWindowHidden(int window) {
  auto* w = FindWindow(window);
  // An unknown window counts as hidden; isHidden is also true for a window opened with
  // kWindowInvisible.
  return w == nullptr || w->isHidden();
}

bool IsWindowDisabled(int window) {
  auto* w = FindWindow(window);
  return w == nullptr || !w->isEnabled();
}

int WindowWidth(int window) {
  auto* w = FindWindow(window);
  return w ? w->width() : -1;
}

int WindowHeight(int window) {
  auto* w = FindWindow(window);
  return w ? w->height() : -1;
}

int WindowX(int window) {
  auto* w = FindWindow(window);
  return w ? w->x() : -1;
}

int WindowY(int window) {
  auto* w = FindWindow(window);
  return w ? w->y() : -1;
}

// ResizeWindow: a window opened without a sizing border keeps its fixed size in step with
// the size the program gives it; any other window stays within its bounds.
void ResizeWindow(int window, int x, int y, int width, int height) {
  auto* w = FindWindow(window);
  if (w == nullptr) return;
  // The window is moved before it is sized; a kIgnore coordinate keeps the current one.
  if (x != kIgnore || y != kIgnore) w->move(x == kIgnore ? w->x() : x, y == kIgnore ? w->y() : y);
  const int nw = width == kIgnore ? w->width() : width;
  const int nh = height == kIgnore ? w->height() : height;
  // A plain resize would be clamped to the old fixed size, so the pin itself moves: a fixed
  // 300x200 window given width 400 and kIgnore height becomes fixed at 400x200.
  if (w->property(kFixedByLayer).toBool()) w->setFixedSize(nw, nh);
  else w->resize(nw, nh);
}

void WindowBounds(int window, int minWidth, int minHeight, int maxWidth, int maxHeight) {
  auto* w = FindWindow(window);
  if (w == nullptr) return;
  // Clears the fixed mark, so later ResizeWindow calls resize within the bounds; a kIgnore bound
  // keeps its current value, which for a pinned window is still the fixed size.
  w->setProperty(kFixedByLayer, false);
  const QSize mn = w->minimumSize(), mx = w->maximumSize();
  w->setMinimumSize(minWidth == kIgnore ? mn.width() : minWidth,
                    minHeight == kIgnore ? mn.height() : minHeight);
  w->setMaximumSize(maxWidth == kIgnore ? mx.width() : maxWidth,
                    maxHeight == kIgnore ? mx.height() : maxHeight);
}

namespace {
QPoint MouseInWindow(int window, bool& inside) {
  inside = false;
  auto* w = FindWindow(window);
  if (w == nullptr) return {};
  // The global cursor position is mapped into the widget; a pointer 10 pixels left of the left
  // edge gives x = -10, and inside is then false.
  const QPoint p = w->mapFromGlobal(QCursor::pos());
  inside = w->rect().contains(p);
  return p;
}
}  // namespace

int WindowMouseX(int window) {
  bool inside = false;
  const QPoint p = MouseInWindow(window, inside);
  return inside ? p.x() : -1;
}

int WindowMouseY(int window) {
  bool inside = false;
  const QPoint p = MouseInWindow(window, inside);
  return inside ? p.y() : -1;
}

Handle UseGadgetList(Handle window) {
  auto& s = S();
  // The previous handle is read before any change; it is 0 when no list is current or when that
  // window no longer exists.
  const Handle previous =
      s.current.window >= 0 ? reinterpret_cast<Handle>(FindWindow(s.current.window)) : 0;
  if (window != 0) {
    const int n = WindowNumberOfHandle(window);
    // An unknown handle changes nothing; a known one becomes current and drops the nested gadget
    // lists.
    if (n >= 0) {
      s.current = {FindWindow(n), n, nullptr};
      s.listStack.clear();
    }
  }
  return previous;
}

int CurrentGadgetListWindow() {
  auto& s = S();
  // The current window may have been deleted since it was set, so it is checked again before its
  // number is returned.
  return (s.current.window >= 0 && FindWindow(s.current.window) != nullptr) ? s.current.window
                                                                             : -1;
}

}  // namespace gui
