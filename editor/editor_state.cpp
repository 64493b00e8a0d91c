/*
 * Defines the shared pieces state and the guarded connection accessor.
 */
#include "editor/editor_state.h"

#include <cassert>

#include "common/gui_thread.h"

EditorPiecesState EditorPieces;

os::SqliteDb& EditorState::Connection() {
  assert(OnGuiThread());
  return db_;
}
