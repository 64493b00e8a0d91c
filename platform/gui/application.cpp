// The toolkit application object, created on first use and kept for the whole run.
#include "platform/gui/application.h"

#include <QApplication>
#include <QScreen>

#include "platform/gui/internal.h"

namespace gui {

// EnsureApplication: the application lives until the process ends (never destroyed, so
// no widget outlives it during static destruction).
void EnsureApplication() {
  if (QApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "orvello";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
  QApplication::setQuitOnLastWindowClosed(false);
}

int DesktopWidth() {
  EnsureApplication();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int DesktopHeight() {
  EnsureApplication();
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

}  // namespace gui
