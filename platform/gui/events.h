// The one event queue of the program, filled by the windows, gadgets, timers and posted
// events, and emptied by WaitEvent / PollEvent on the GUI thread.
//
// Fetching an event makes it the current event (EventWindow, EventGadget, ...), runs the
// callbacks bound to it (in the order they were bound), and returns its kind; the caller
// sees the event as well. Callbacks run on the GUI thread, inside the fetch.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/gui/types.h"

namespace gui {

// WaitEvent: waits until an event is queued and fetches it; with timeoutMs >= 0 it
// returns kEventNone when nothing came within that time.
int WaitEvent(int timeoutMs = -1);
// PollEvent: handles whatever the toolkit has pending, then fetches the next queued event
// without waiting; kEventNone when there is none.
int PollEvent();

// The current event, as fetched last (also inside a bound callback).
int EventKind();
int EventWindow();        // number of the window, -1 when none
int EventGadget();        // number of the gadget (kEventGadget), the object of a posted
                          // event, -1 otherwise
int EventType();          // gadget event type (kType...), or the posted type
int EventTimer();         // timer number of a kEventTimer
std::int64_t EventData(); // the posted data

// BindEvent: runs callback for every fetched event that matches kind (kAll: any kind),
// window and object (kAll: any); returns a binding id for UnbindEvent. A binding to one
// window, and a gadget binding, end when that window (the gadget's) is closed.
using EventCallback = std::function<void()>;
int BindEvent(int kind, EventCallback callback, int window = kAll, int object = kAll);
// BindGadgetEvent: runs callback for the gadget's events of that type (kAll: any type).
int BindGadgetEvent(int gadget, EventCallback callback, int type = kAll);
void UnbindEvent(int bindingId);

// AddWindowTimer: the window raises kEventTimer with that timer number every intervalMs.
// Adding the same number again restarts it with the new interval. At most one event of a
// timer is queued at a time: ticks that come while one waits are merged.
void AddWindowTimer(int window, int timer, int intervalMs);
void RemoveWindowTimer(int window, int timer);

// PostEvent: queues an event of kind (kEventFirstCustom or above, or any kind) for window
// with object, type and data. Callable from any thread; the event becomes visible to the
// GUI thread's next fetch.
void PostEvent(int kind, int window, int object = -1, int type = 0, std::int64_t data = 0);

// CountQueuedEvents: events of that kind (kAll: any) waiting in the queue (GUI thread);
// for tests and diagnostics.
int CountQueuedEvents(int kind = kAll);
// DiscardQueuedEvents: drops every queued event without running its callbacks.
void DiscardQueuedEvents();

// KeepDrawing: lets the toolkit do what it has pending (redrawing windows, taking
// input, which a disabled window drops) without fetching any queued event: no bound
// callback runs and the caller's handlers see nothing. Returns at once. For a program
// that waits on something else while its windows stay drawn.
void KeepDrawing();

}  // namespace gui
