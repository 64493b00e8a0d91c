// Private state of the GUI layer, shared by its source files; not for callers outside
// platform/gui. Everything here is touched only on the GUI thread.
#pragma once
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/types.h"

#include <QButtonGroup>
class QTimer;

namespace gui::detail {

inline QString ToQ(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }
// ShownText: a text as the toolkit should display it: CR LF and lone CR become LF.
QString ShownText(std::string_view s);

// One live gadget. `text` keeps the exact bytes the program set on a label or an editor,
// so that reading it back gives them unchanged.
struct GadgetRec {
  QPointer<QWidget> widget;
  Kind kind = Kind::kNone;
  int window = -1;
  std::string text;
  bool userEdited = false;   // editor: the user typed since the program last set it
  Handle font = 0;
  QButtonGroup* optionGroup = nullptr;  // option buttons: their group
};

struct ImageRec {
  QImage image;  // Format_RGB32
};

struct FontRec {
  std::string face;
  int points = 0;
  unsigned style = 0;
  QFont font;
};

class WindowWidget;

struct WindowRec {
  QPointer<WindowWidget> widget;
};

// A gadget list: the widget new gadgets go into and the window that owns it.
struct GadgetList {
  QPointer<QWidget> parent;
  int window = -1;
  QPointer<QButtonGroup> optionGroup;  // the open run of option buttons, if any
};

struct State {
  std::map<int, WindowRec> windows;
  std::map<int, GadgetRec> gadgets;
  std::map<int, std::unique_ptr<ImageRec>> images;
  std::map<int, std::unique_ptr<FontRec>> fonts;
  int nextWindow = kFirstAssignedNumber;
  int nextGadget = kFirstAssignedNumber;
  int nextImage = kFirstAssignedNumber;
  int nextFont = kFirstAssignedNumber;
  GadgetList current;
  std::vector<GadgetList> listStack;  // lists saved by OpenGadgetList / panel tabs
  Handle defaultFont = 0;
};

// S: the layer's state; creates the toolkit application on first use.
State& S();

// ValidNumber: a fixed number in range or kAny.
inline bool ValidNumber(int n) { return n == kAny || (n >= 0 && n <= kMaxFixedNumber); }
// Assign: the number to use for a creation (next assigned one for kAny).
int Assign(int requested, int& next);

GadgetRec* FindGadget(int gadget);
WindowWidget* FindWindow(int window);
ImageRec* FindImage(int image);
ImageRec* ImageFromHandle(Handle h);
FontRec* FontFromHandle(Handle h);

// ProgramChange: while one exists, signals of gadgets are the program's own doing and
// raise no events.
struct ProgramChange {
  ProgramChange();
  ~ProgramChange();
  ProgramChange(const ProgramChange&) = delete;
  ProgramChange& operator=(const ProgramChange&) = delete;
};
bool InProgramChange();

// Event plumbing (events.cpp).
struct QueuedEvent {
  int kind = kEventNone;
  int window = -1;
  int object = -1;
  int type = 0;
  std::int64_t data = 0;
  int mouseX = 0, mouseY = 0, wheel = 0, key = 0;
};
void Queue(const QueuedEvent& e);
// QueueGadgetEvent: an event of a user action on the gadget, unless the program is
// making the change.
void QueueGadgetEvent(int gadget, int type);
void QueueCanvasEvent(int gadget, int type, int x, int y, int wheel, int key);
void TimerFired(int window, int timer);
// ForgetWindowEvents: the pending timers of a closed window, and the callbacks bound to it
// or to its `gadgets`, so that a window opened later under the same number starts afresh.
void ForgetWindowEvents(int window, const std::vector<int>& gadgets);
// FlushThreadTexts: sets the texts other threads handed over (thread_text.cpp).
void FlushThreadTexts();
void WakeGuiThread();

// Canvas attributes of the fetched event (canvas_widget.cpp).
void SetCanvasEventAttributes(int gadget, const QueuedEvent& e);

// StoreImage: keeps img under number (see images.h for the result).
std::int64_t StoreImage(int number, QImage img);
// ImageCopy: a copy of the pixels of the image with that handle (null when none).
QImage ImageCopy(Handle image);

}  // namespace gui::detail
