#include "waveview/editor_database.h"

#include "common/song_page_cache.h"

namespace editor {

bool OpenEditorDatabase(os::SqliteDb& db, std::string_view path) {
  if (!db.Open(path, os::DbOpenMode::kReadWrite)) return false;
  db.SetBusyTimeout(EditorBusyWait);
  db.Exec(kSongPageCachePragma);
  return true;
}

std::string FailureText(const os::SqliteDb& db, std::string_view text) {
  std::string out(text);
  if (db.IsLocked()) out += "\r" + std::string(kDatabaseLockedText);
  return out;
}

}  // namespace editor
