// The `music` table of data/database.sqlite: the statement that creates it and
// the start-up migration of the older 30- and 36-column layouts to 38 columns.
// Readers address its columns by position ("SELECT * FROM music"), so every
// layout ends with the same 38 columns in the same order.
#pragma once
#include <string_view>

#include "common/music_columns.h"
#include "platform/os/sqlite_db.h"

// The creating statement, byte for byte as every program of the suite and
// every existing database file has it: nine TAB characters, `intromelody`
// without a blank before its type, `breakbeatlist` without a type and
// `filename` declared INTEGER although it holds text. Do not "tidy" it.
inline constexpr std::string_view kCreateMusicTableSql =
    "CREATE TABLE music (`id`\tINTEGER PRIMARY KEY AUTOINCREMENT, `artist` TEXT"
    ", `title` TEXT, `bpm` NUMERIC, `introprefix` TEXT, `introfade` INTEGER"
    ", `introstart`\tTEXT, `introend`\tTEXT, `introbeatlist` TEXT, `introbass` INTEGER"
    ", `introvocal`\tINTEGER, `intromelody`INTEGER, `introbeats` INTEGER"
    ", `breakfade` INTEGER, `breakstart`\tTEXT, `breakend` TEXT, `breakbeatlist`"
    ", `breakbass` INTEGER, `breakvocal`\tINTEGER, `breakmelody` INTEGER"
    ", `breakbeats` INTEGER, `genre` TEXT, `filename`\tINTEGER"
    ", `sleeve` TEXT,\t`year`\tINTEGER, `label` TEXT, `catno` TEXT, `country` TEXT"
    ", `breakmute` TEXT, `breakcontinue` TEXT, `introloopstart` TEXT"
    ", `introloopend` TEXT, `breakloopstart` TEXT, `breakloopend` TEXT"
    ", `introlooprepeat` INTEGER, `breaklooprepeat` INTEGER, `skipstart` TEXT"
    ", `skipend` TEXT)";

// The player selects songs by BPM window on every row of a playlist; the index
// keeps that a lookup instead of a scan. It also holds the four intro sound
// flags that the selection's overlap rules test, so SQLite decides on every
// song of the window from the index alone and reads only the row it keeps.
// It is separate from the table text.
inline constexpr std::string_view kCreateMusicBpmIndexSql =
    "CREATE INDEX IF NOT EXISTS music_bpm_sounds ON music (bpm, introbass, introvocal, intromelody, introbeats)";

// The earlier BPM-only index: SQLite would keep choosing it over the one
// above, so the migration removes it.
inline constexpr std::string_view kDropOldMusicBpmIndexSql = "DROP INDEX IF EXISTS music_bpm";

// CreateMusicDatabase: when nothing exists at the system path `path`, creates
// the database file with the `music` table and its BPM index. Returns true
// when it created the file. An existing file, whatever it holds, is left
// untouched (false); a failure leaves no file behind (false). GUI thread
// only (asserted).
bool CreateMusicDatabase(std::string_view path);

// MusicTableColumnCount: the result columns of "SELECT * FROM music LIMIT 1",
// known without a row; 0 when the query fails (no table, no connection).
int MusicTableColumnCount(const os::SqliteDb& db);

// MigrateMusicTable: brings a 30- or 36-column table to the 38 columns by
// adding the missing ones at the end, in table order, and makes sure the BPM
// index exists. Everything runs in one transaction that takes the write lock
// first, so the count cannot change underneath and a failure leaves the table
// exactly as it was, never half-migrated. A table of any other column count
// (or none) is not touched. Returns true when the table now has 38 columns
// and its index; running it again changes nothing more.
[[nodiscard]] bool MigrateMusicTable(os::SqliteDb& db);
