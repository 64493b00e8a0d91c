// The editors' connection to their database, and what they tell the user
// when one of its statements fails.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

#include "platform/os/sqlite_db.h"

namespace editor {

// EditorBusyWait: how long a statement of an editor waits for a lock that
// another program holds. The editor waits on its GUI thread and an action
// gives up at the first statement that a lock stops, so the window never
// stops answering for long; other programs hold their locks for milliseconds.
inline constexpr std::chrono::milliseconds EditorBusyWait{500};

inline constexpr std::string_view kDatabaseLockedText = "The database is locked by another program.";

// OpenEditorDatabase: opens the existing database file at `path` for reading
// and writing as `db`, waiting EditorBusyWait for locks and with the song
// database's page cache (unless another program holds a lock right then).
// False when it does not open. GUI thread only (asserted), like every use of
// the connection afterwards.
[[nodiscard]] bool OpenEditorDatabase(os::SqliteDb& db, std::string_view path);

// FailureText: `text`, the box text of a statement of `db` that just failed,
// followed by the line kDatabaseLockedText when a lock held by another
// program made it fail.
std::string FailureText(const os::SqliteDb& db, std::string_view text);

inline constexpr std::string_view kNoFreeIdText =
    "The table has no id left for a new record: the largest id, 9223372036854775807, is taken.";

// InsertFailureText: FailureText for an INSERT into `table` (the editor's own
// table, "music" or "jingles") of `db` that just failed, followed by the line
// kNoFreeIdText when the table's ids are used up (its largest id, or the
// largest it ever gave, is 2^63 - 1), which no later insert can change.
std::string InsertFailureText(const os::SqliteDb& db, std::string_view table, std::string_view text);

// RecordIdText: the id in column `index` of `st`'s row as the editors' lists
// show it: an integer's decimal text, and a real (another program's row; the
// tables' own ids are integers) in the shortest text that reads back as the
// same number. Read before any other Column* call on that column.
std::string RecordIdText(const os::SqliteStatement& st, int index);

// BindRecordId: the record id a list shows (`id`, as RecordIdText wrote it)
// bound to parameter `index` of `st` as the value it names, an integer or a
// real, so that a statement matches the row by the value it holds. False
// for any other text (the "ID" of no selection), with nothing bound.
bool BindRecordId(os::SqliteStatement& st, int index, std::string_view id);

// ReadRecord: `st` prepared from `sql` (whose one parameter is the id, bound
// by BindRecordId) on `db` for the record `id` and stepped to its row (a
// record that is gone leaves no row). False, after an "Error" box that says
// why, when `id` is no record id or the row cannot be read (a lock, a damaged file): the caller
// then keeps its form, so that no save writes empty values over the record.
bool ReadRecord(const os::SqliteDb& db, std::string_view sql, std::string_view id, os::SqliteStatement& st);

// DeleteRecordRow: runs `sql` (a DELETE whose one parameter is the id, bound
// by BindRecordId) on `db` for the record `id`. False, after an "Error" box
// "Record could not be deleted" (with the reason when the database gave one),
// when `id` is no record id or the statement fails: the caller then keeps the
// row, which leaves the list only once it has left the table.
bool DeleteRecordRow(const os::SqliteDb& db, std::string_view sql, std::string_view id);

}  // namespace editor
