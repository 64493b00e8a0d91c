// The start-up check of the song and jingle tables.
#include "player/table_check.h"

#include <string>

#include "platform/os/files.h"
#include "platform/os/sqlite_db.h"

bool IsTableEmpty(std::string_view databasePath, std::string_view table) {
  if (!os::Exists(databasePath)) return true;
  os::SqliteDb db;
  if (!db.Open(databasePath, os::DbOpenMode::kReadOnly)) return true;
  os::SqliteStatement st;
  std::string fileName;
  // Only the first row is read; fileName stays empty when the prepare fails or no row comes back,
  // so both cases count as empty below.
  if (st.Prepare(db, "SELECT filename FROM " + std::string(table) + " LIMIT 1") &&
      st.Step() == os::StepResult::kRow) {
    fileName = st.ColumnText(0);
  }
  st.Finish();
  db.Close();
  // A first row with an empty file name also counts as empty, even when later rows hold names.
  return fileName.empty();
}
