// The start-up check of the song and jingle tables.
#include "player/program/table_check.h"

#include <cassert>
#include <string>

#include "common/audio_library.h"
#include "platform/os/files.h"
#include "platform/os/sqlite_db.h"

TableState CheckTable(std::string_view databasePath, std::string_view table) {
  assert(!OnMixingThread());
  if (!os::Exists(databasePath)) return TableState::kEmpty;
  os::SqliteDb db;
  if (!db.Open(databasePath, os::DbOpenMode::kQueryOnly)) return TableState::kUnreadable;
  // The schema read tells a damaged or locked file from one without the table.
  os::SqliteStatement st;
  if (!st.Prepare(db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1")) return TableState::kUnreadable;
  st.BindText(1, table);
  const os::StepResult found = st.Step();
  if (found == os::StepResult::kError) return TableState::kUnreadable;
  if (found == os::StepResult::kDone) return TableState::kEmpty;
  // Any row with a file name will do, not only the first.
  if (!st.Prepare(db, "SELECT filename FROM " + std::string(table) + " WHERE length(filename) > 0 LIMIT 1")) {
    return TableState::kUnreadable;
  }
  switch (st.Step()) {
    case os::StepResult::kRow: return TableState::kUsable;
    case os::StepResult::kDone: return TableState::kEmpty;
    case os::StepResult::kError: break;
  }
  return TableState::kUnreadable;
}

bool IsTableEmpty(std::string_view databasePath, std::string_view table) {
  return CheckTable(databasePath, table) != TableState::kUsable;
}
