/*
 * Gives access to the editor state's database connection, for GUI-thread callers only.
 */
#include "waveview/editor_state.h"

#include <cassert>

#include "common/gui_thread.h"

os::SqliteDb& EditorState::Connection() {
  assert(OnGuiThread());
  return db_;
}
