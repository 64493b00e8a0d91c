// The event queue: filled by widgets, timers and PostEvent, emptied by WaitEvent and
// PollEvent on the GUI thread, which also run the bound callbacks.
//
// Invariants: `queue` and `bindings` are GUI-thread only; `inbox` holds events posted by
// any thread and is guarded by `inboxLock`; it is moved into `queue` before every fetch,
// so posted events keep their order among themselves.
#include "platform/gui/events.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/gui/internal.h"
#include "platform/gui/window_widget.h"

namespace gui {
namespace detail {
namespace {

struct Binding {
  int id;
  int kind, window, object, type;
  EventCallback callback;
};

std::deque<QueuedEvent> queue;
QueuedEvent currentEvent;
std::vector<Binding> bindings;
int nextBindingId = 1;
std::set<std::pair<int, int>> pendingTimers;  // (window, timer) with an event queued

std::mutex inboxLock;
std::deque<QueuedEvent> inbox;                   // guarded by inboxLock
std::atomic<QAbstractEventDispatcher*> dispatcher{nullptr};
std::atomic<Qt::HANDLE> guiThreadId{nullptr};

// NoteGuiThread: remembers the GUI thread and its dispatcher for wake-ups from others.
void NoteGuiThread() {
  if (guiThreadId.load() == nullptr) guiThreadId.store(QThread::currentThreadId());
  if (dispatcher.load() == nullptr)
    dispatcher.store(QAbstractEventDispatcher::instance(QThread::currentThread()));
}

void DrainInbox() {
  std::deque<QueuedEvent> taken;
  {
    std::lock_guard<std::mutex> lock(inboxLock);
    taken.swap(inbox);
  }
  for (auto& e : taken) queue.push_back(e);
}

// Dispatch: makes e current, runs its bindings (a copy, since callbacks may bind and
// unbind) and returns its kind.
int Dispatch(const QueuedEvent& e) {
  currentEvent = e;
  if (e.kind == kEventTimer) pendingTimers.erase({e.window, e.object});
  if (e.kind == kEventGadget) SetCanvasEventAttributes(e.object, e);
  std::vector<Binding> matching;
  for (const auto& b : bindings) {
    if (b.kind != kAll && b.kind != e.kind) continue;
    if (b.window != kAll && b.window != e.window) continue;
    if (b.object != kAll && b.object != e.object) continue;
    if (b.type != kAll && b.type != e.type) continue;
    matching.push_back(b);
  }
  for (auto& b : matching) {
    currentEvent = e;
    b.callback();
  }
  currentEvent = e;
  return e.kind;
}

// Pump: lets the toolkit deliver what it has (waiting for something when asked), then
// collects handed-over texts and posted events.
void Pump(bool wait) {
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FlushThreadTexts();
  DrainInbox();
}

// MakeGadgetEvent: fills `e` as an event of `type` on the gadget, in its window;
// false (and `e` untouched) when the gadget is gone.
bool MakeGadgetEvent(int gadget, int type, QueuedEvent& e) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return false;
  e.kind = kEventGadget;
  e.window = g->window;
  e.object = gadget;
  e.type = type;
  return true;
}

}  // namespace

void Queue(const QueuedEvent& e) { queue.push_back(e); }

void QueueGadgetEvent(int gadget, int type) {
  if (InProgramChange()) return;
  QueuedEvent e;
  if (MakeGadgetEvent(gadget, type, e)) queue.push_back(e);
}

void QueueCanvasEvent(int gadget, int type, int x, int y, int wheel, int key) {
  QueuedEvent e;
  if (!MakeGadgetEvent(gadget, type, e)) return;
  e.mouseX = x;
  e.mouseY = y;
  e.wheel = wheel;
  e.key = key;
  queue.push_back(e);
}

// TimerFired: at most one queued event per timer; later ticks merge into it.
void TimerFired(int window, int timer) {
  if (!pendingTimers.insert({window, timer}).second) return;
  QueuedEvent e;
  e.kind = kEventTimer;
  e.window = window;
  e.object = timer;
  queue.push_back(e);
}

void ForgetWindowEvents(int window, const std::vector<int>& gadgets) {
  std::erase_if(pendingTimers, [window](const auto& p) { return p.first == window; });
  std::erase_if(bindings, [&](const Binding& b) {
    if (b.window == window) return true;
    return b.kind == kEventGadget && b.window == kAll &&
           std::find(gadgets.begin(), gadgets.end(), b.object) != gadgets.end();
  });
}

// WakeGuiThread: makes a waiting WaitEvent look at the inbox; callable from any thread.
void WakeGuiThread() {
  if (QAbstractEventDispatcher* d = dispatcher.load()) d->wakeUp();
}

}  // namespace detail

using namespace detail;

int WaitEvent(int timeoutMs) {
  S();
  NoteGuiThread();
  QElapsedTimer clock;
  clock.start();
  QTimer wake;
  wake.setSingleShot(true);
  FlushThreadTexts();
  DrainInbox();
  for (;;) {
    if (!queue.empty()) {
      QueuedEvent e = queue.front();
      queue.pop_front();
      return Dispatch(e);
    }
    if (timeoutMs >= 0) {
      const qint64 left = timeoutMs - clock.elapsed();
      if (left <= 0) {
        Pump(false);
        if (queue.empty()) return kEventNone;
        continue;
      }
      wake.start(static_cast<int>(left));
    }
    Pump(true);
  }
}

int PollEvent() {
  S();
  NoteGuiThread();
  Pump(false);
  if (queue.empty()) return kEventNone;
  QueuedEvent e = queue.front();
  queue.pop_front();
  return Dispatch(e);
}

int EventKind() { return currentEvent.kind; }
int EventWindow() { return currentEvent.window; }
int EventGadget() {
  return (currentEvent.kind == kEventGadget || currentEvent.kind >= kEventFirstCustom)
             ? currentEvent.object
             : -1;
}
int EventType() { return currentEvent.type; }
int EventTimer() { return currentEvent.kind == kEventTimer ? currentEvent.object : -1; }
std::int64_t EventData() { return currentEvent.data; }

int BindEvent(int kind, EventCallback callback, int window, int object) {
  const int id = nextBindingId++;
  bindings.push_back({id, kind, window, object, kAll, std::move(callback)});
  return id;
}

int BindGadgetEvent(int gadget, EventCallback callback, int type) {
  const int id = nextBindingId++;
  bindings.push_back({id, kEventGadget, kAll, gadget, type, std::move(callback)});
  return id;
}

void UnbindEvent(int bindingId) {
  std::erase_if(bindings, [bindingId](const Binding& b) { return b.id == bindingId; });
}

void AddWindowTimer(int window, int timer, int intervalMs) {
  if (WindowWidget* w = FindWindow(window)) w->SetTimer(timer, intervalMs);
}

void RemoveWindowTimer(int window, int timer) {
  if (WindowWidget* w = FindWindow(window)) w->KillTimer(timer);
  pendingTimers.erase({window, timer});
  std::erase_if(queue, [window, timer](const QueuedEvent& e) {
    return e.kind == kEventTimer && e.window == window && e.object == timer;
  });
}

// PostEvent: always through the inbox, so that events posted from any thread arrive in
// the order they were posted.
void PostEvent(int kind, int window, int object, int type, std::int64_t data) {
  QueuedEvent e;
  e.kind = kind;
  e.window = window;
  e.object = object;
  e.type = type;
  e.data = data;
  {
    std::lock_guard<std::mutex> lock(inboxLock);
    inbox.push_back(e);
  }
  if (guiThreadId.load() != QThread::currentThreadId()) WakeGuiThread();
}

int CountQueuedEvents(int kind) {
  DrainInbox();
  if (kind == kAll) return static_cast<int>(queue.size());
  return static_cast<int>(std::count_if(queue.begin(), queue.end(), [kind](const QueuedEvent& e) { return e.kind == kind; }));
}

void DiscardQueuedEvents() {
  DrainInbox();
  queue.clear();
  pendingTimers.clear();
}

void KeepDrawing() {
  S();
  NoteGuiThread();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FlushThreadTexts();
}

}  // namespace gui
