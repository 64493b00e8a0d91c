/*
 * Creates the music table and brings older layouts up to the current column count. Compile-time
 * checks make sure the create statement and each ALTER statement name their columns in enum order.
 */
#include "collection/music_table.h"

#include <array>
#include <cassert>
#include <span>

#include "common/gui_thread.h"
#include "platform/os/new_database.h"

namespace {

// The columns the 30-column layout lacks, in table order; the 36-column
// layout lacks the last two.
constexpr std::string_view kAddColumns[] = {
    "ALTER TABLE music ADD `introloopstart` TEXT",   "ALTER TABLE music ADD `introloopend` TEXT",
    "ALTER TABLE music ADD `breakloopstart` TEXT",   "ALTER TABLE music ADD `breakloopend` TEXT",
    "ALTER TABLE music ADD `introlooprepeat` INTEGER", "ALTER TABLE music ADD `breaklooprepeat` INTEGER",
    "ALTER TABLE music ADD `skipstart` TEXT",        "ALTER TABLE music ADD `skipend` TEXT",
};

// The statements are written out as every existing database knows them; they
// must agree with the column list by which rows are read.
constexpr std::array<MusicColumn, kMusicColumnCount> kAllMusicColumns = [] {
  // Lists every MusicColumn from 0 upward, so that the assert below can compare the list with the
  // create statement.
  std::array<MusicColumn, kMusicColumnCount> all{};
  for (int i = 0; i < kMusicColumnCount; ++i) all[static_cast<std::size_t>(i)] = static_cast<MusicColumn>(i);
  return all;
}();
static_assert(NamesColumnsInOrder(kCreateMusicTableSql, kAllMusicColumns));
// There is one ALTER for each column from kMusicIntroLoopStart to the end; with 38 columns, a
// 30-column table gets eight of them.
static_assert(std::size(kAddColumns) == kMusicColumnCount - kMusicIntroLoopStart);
static_assert([] {
  for (std::size_t i = 0; i < std::size(kAddColumns); ++i) {
    const MusicColumn added[] = {static_cast<MusicColumn>(kMusicIntroLoopStart + static_cast<int>(i))};
    if (!NamesColumnsInOrder(kAddColumns[i], added)) return false;
  }
  return true;
}());

}  // namespace

bool CreateMusicDatabase(std::string_view path) {
  assert(OnGuiThread());
  return os::CreateDatabaseFile(path, {kCreateMusicTableSql, kCreateMusicBpmIndexSql});
}

int MusicTableColumnCount(const os::SqliteDb& db) {
  os::SqliteStatement st;
  if (!st.Prepare(db, "SELECT * FROM music LIMIT 1")) return 0;
  return st.ColumnCount();
}

bool MigrateMusicTable(os::SqliteDb& db) {
  // BEGIN IMMEDIATE takes the write lock before the column count is read, so no other connection
  // can alter the table between the count and the ALTERs.
  if (!db.Exec("BEGIN IMMEDIATE")) return false;
  const int count = MusicTableColumnCount(db);
  std::span<const std::string_view> adds;
  if (count == 30) {
    adds = kAddColumns;
  } else if (count == 36) {
    // A 36-column table gets only skipstart and skipend.
    adds = std::span(kAddColumns).last(2);
  } else if (count != kMusicColumnCount) {
    db.Exec("ROLLBACK");
    return false;
  }
  bool ok = true;
  for (std::string_view sql : adds) {
    ok = db.Exec(sql);
    if (!ok) break;
  }
  if (ok) ok = db.Exec(kDropOldMusicBpmIndexSql);
  if (ok) ok = db.Exec(kCreateMusicBpmIndexSql);
  if (ok) ok = db.Exec("COMMIT");
  if (!ok) db.Exec("ROLLBACK");
  return ok;
}
