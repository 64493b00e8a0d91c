// The process-wide toolkit application. Every public routine of the layer creates it on
// first use, so callers need no set-up; a test or program may also call it early.
#pragma once

namespace gui {

// EnsureApplication: the toolkit application exists after this call and the calling
// thread is the GUI thread from then on. Safe to call again.
void EnsureApplication();

// DesktopWidth / DesktopHeight: size in pixels of the first (primary) screen; 0 when the
// platform reports no screen.
int DesktopWidth();
int DesktopHeight();

}  // namespace gui
