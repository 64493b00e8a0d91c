#include "waveview/editor_database.h"

#include <cassert>

#include "common/gui_thread.h"
#include "common/record_text.h"
#include "common/song_page_cache.h"
#include "platform/gui/dialogs.h"

namespace editor {

bool OpenEditorDatabase(os::SqliteDb& db, std::string_view path) {
  assert(OnGuiThread());
  if (!db.Open(path, os::DbOpenMode::kReadWrite)) return false;
  // Setting the cache reads the schema, which a lock held elsewhere blocks:
  // it is not waited for (the start-up's first statement waits and says so),
  // and the connection then keeps SQLite's default cache.
  db.SetBusyTimeout(std::chrono::milliseconds(0));
  db.Exec(kSongPageCachePragma);
  db.SetBusyTimeout(EditorBusyWait);
  return true;
}

std::string FailureText(const os::SqliteDb& db, std::string_view text) {
  std::string out(text);
  if (db.IsLocked()) out += "\r" + std::string(kDatabaseLockedText);
  return out;
}

bool ReadRecord(const os::SqliteDb& db, std::string_view sql, std::string_view id, os::SqliteStatement& st) {
  // An id that no statement can name (the tables' ids are 64-bit integers)
  // is said so, like a row that cannot be read.
  const std::optional<int64_t> value = RecordIdValue(id);
  if (value && st.Prepare(db, sql) && st.BindInt64(1, *value) && st.Step() != os::StepResult::kError) return true;
  gui::MessageBox("Error",
                  value ? FailureText(db, "The record could not be read.")
                        : std::string("This record cannot be shown: its id is not a whole number."),
                  gui::kMessageOk | gui::kIconError);
  st.Finish();
  return false;
}

}  // namespace editor
