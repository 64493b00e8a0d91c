// Numbered top-level windows. A window's inner (client) area holds its gadgets; gadget
// coordinates are relative to it. Closing through the title bar never closes a window by
// itself: it queues kEventCloseWindow and the program decides (CloseWindow).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/types.h"

namespace gui {

// OpenWindow: opens a window whose inner area is width x height at (x, y) on the screen
// (kIgnore for x or y lets the system place it; the centring flags override x and y).
// number is a fixed number or kAny. parent is the handle of an owner window or 0.
// Returns 0 on failure (bad number, bad size); otherwise, for kAny the assigned number,
// for a fixed number the window's handle (nonzero). An existing window under the same
// fixed number is closed first. The new window's gadget list becomes current.
std::int64_t OpenWindow(int number, int x, int y, int width, int height,
                        std::string_view title, unsigned flags = kWindowNormal,
                        Handle parent = 0);

// CloseWindow: closes and destroys the window with all its gadgets and timers; unknown
// numbers are ignored. Pending events of the window stay in the queue.
void CloseWindow(int window);

bool IsWindow(int window);
Handle WindowHandle(int window);              // 0 for an unknown number
// WindowNumberOfHandle: the number of the live window with that handle, or -1.
int WindowNumberOfHandle(Handle handle);
std::vector<int> LiveWindows();               // numbers of all open windows, ascending

void SetWindowTitle(int window, std::string_view title);
std::string GetWindowTitle(int window);
void HideWindow(int window, bool hide);
void DisableWindow(int window, bool disable);
bool IsWindowHidden(int window);
bool IsWindowDisabled(int window);

// Inner size and outer position of the window; -1 for an unknown window.
int WindowWidth(int window);
int WindowHeight(int window);
int WindowX(int window);
int WindowY(int window);
// ResizeWindow: moves and sizes the window (inner size); kIgnore keeps a value.
void ResizeWindow(int window, int x, int y, int width, int height);
// WindowBounds: minimum and maximum inner size; kIgnore leaves a bound as it is.
void WindowBounds(int window, int minWidth, int minHeight, int maxWidth, int maxHeight);

// WindowMouseX / WindowMouseY: the pointer position in the window's inner area, -1 when
// the pointer is outside it.
int WindowMouseX(int window);
int WindowMouseY(int window);

// UseGadgetList: makes the window with that handle the one new gadgets go into and
// returns the handle of the previously current window (0 when none). Passing 0 only
// returns the current one.
Handle UseGadgetList(Handle window);
// CurrentGadgetListWindow: the number of the window whose gadget list is current, -1.
int CurrentGadgetListWindow();

}  // namespace gui
