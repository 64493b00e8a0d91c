// The toolkit widget behind a numbered window: it turns the window system's close, size,
// move, click and activation notices into queued events, and owns the window's timers.
#pragma once
#include <QWidget>
#include <map>

class QTimer;

namespace gui::detail {

class WindowWidget : public QWidget {
 public:
  WindowWidget(int number, QWidget* parent);
  int number() const { return number_; }
  // SetTimer / KillTimer: window timers by number (see events.h).
  void SetTimer(int timer, int intervalMs);
  void KillTimer(int timer);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  int number_;
  int lastWidth_ = -1, lastHeight_ = -1;
  std::map<int, QTimer*> timers_;
};

}  // namespace gui::detail
