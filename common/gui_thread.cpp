/*
 * Answers the GUI-thread question by asking whether the caller is the process's main thread.
 */
#include "common/gui_thread.h"

#include "platform/os/main_thread.h"

bool OnGuiThread() { return os::OnMainThread(); }
