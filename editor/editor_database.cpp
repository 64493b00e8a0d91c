#include "editor/editor_database.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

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

namespace {

// IdsUsedUp: the table's new rows have no id left: AUTOINCREMENT gives one
// more than the largest id the table holds or ever gave.
bool IdsUsedUp(const os::SqliteDb& db, std::string_view table) {
  auto largest = [](os::SqliteStatement& st) {
    return st.Step() == os::StepResult::kRow && st.ColumnStorageOf(0) == os::ColumnStorage::kInteger &&
           st.ColumnInt64(0) == std::numeric_limits<int64_t>::max();
  };
  os::SqliteStatement held, given;
  return (held.Prepare(db, "SELECT max(id) FROM " + std::string(table)) && largest(held)) ||
         (given.Prepare(db, "SELECT seq FROM sqlite_sequence WHERE name=?1") && given.BindText(1, table) &&
          largest(given));
}

// RealRecordId: the real number a list's id text names (RecordIdText's form
// of a real), none for any other text.
std::optional<double> RealRecordId(std::string_view id) {
  double real = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), real);
  if (id.empty() || error != std::errc() || end != id.data() + id.size() || !std::isfinite(real)) return std::nullopt;
  return real;
}

}  // namespace

std::string InsertFailureText(const os::SqliteDb& db, std::string_view table, std::string_view text) {
  assert(table == "music" || table == "jingles");
  std::string out = FailureText(db, text);
  if (!db.IsLocked() && IdsUsedUp(db, table)) out += "\r" + std::string(kNoFreeIdText);
  return out;
}

std::string RecordIdText(const os::SqliteStatement& st, int index) {
  if (st.ColumnStorageOf(index) != os::ColumnStorage::kReal) return st.ColumnText(index);
  char text[32];
  const auto [end, error] = std::to_chars(std::begin(text), std::end(text), st.ColumnDouble(index));
  return error == std::errc() ? std::string(text, end) : std::string();
}

bool BindRecordId(os::SqliteStatement& st, int index, std::string_view id) {
  if (const std::optional<int64_t> integer = RecordIdValue(id)) return st.BindInt64(index, *integer);
  const std::optional<double> real = RealRecordId(id);
  return real && st.BindDouble(index, *real);
}

bool ReadRecord(const os::SqliteDb& db, std::string_view sql, std::string_view id, os::SqliteStatement& st) {
  // An id that no statement can name is said so, like a row that cannot be
  // read.
  const bool named = RecordIdValue(id) || RealRecordId(id);
  if (named && st.Prepare(db, sql) && BindRecordId(st, 1, id) && st.Step() != os::StepResult::kError) return true;
  gui::MessageBox("Error",
                  named ? FailureText(db, "The record could not be read.")
                        : std::string("This record cannot be shown: its id is not a number."),
                  gui::kMessageOk | gui::kIconError);
  st.Finish();
  return false;
}

bool DeleteRecordRow(const os::SqliteDb& db, std::string_view sql, std::string_view id) {
  os::SqliteStatement st;
  const bool prepared = st.Prepare(db, sql);
  const bool named = prepared && BindRecordId(st, 1, id);
  if (named && st.Step() == os::StepResult::kDone) return true;
  const std::string text = "Record could not be deleted";
  gui::MessageBox("Error", prepared && !named ? text : FailureText(db, text), gui::kMessageOk | gui::kIconError);
  return false;
}

}  // namespace editor
