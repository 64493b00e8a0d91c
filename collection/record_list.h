// The record list's routines: binding the rows to the list gadget, their
// display forms, loading them from the table and searching them. GUI thread
// only.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "collection/record_list_rows.h"
#include "common/music_columns.h"
#include "common/record_text.h"
#include "platform/os/sqlite_db.h"

namespace collection {

// RecordRows: the rows the record list shows (owned here, shown by the list).
RecordRowList& RecordRows();
// BindRecordList: shows RecordRows() in the record list gadget.
void BindRecordList();
// RecordListChanged: the list re-reads its rows after any change of them.
void RecordListChanged();

// The display forms of the list's cells. A cell holds at most
// kMaxSongTextBytes bytes of its text: a list repaints its cells often.
// BpmCell: two decimals, '.', padded on the left with '0' to six characters;
// a longer text keeps its first six (95.3 -> "095.30").
std::string BpmCell(double bpm);
// ArtistCell: the artist, or, when artist and title trimmed of blanks are
// both empty, the file name part of `file`.
std::string ArtistCell(std::string_view artist, std::string_view title, std::string_view file);

// The query of the list's columns and its row forms. kListQueryColumns: the
// table columns it reads, in its order: that of each list column, then the
// file name, which the artist cell shows for a song without artist and title.
inline constexpr std::string_view kListColumnsSql =
    "SELECT id, artist, title, label, catno, country, year, genre, bpm, filename FROM music ";
inline constexpr std::array<MusicColumn, kListColumns + 1> kListQueryColumns = {
    kMusicId, kMusicArtist, kMusicTitle, kMusicLabel, kMusicCatNo, kMusicCountry, kMusicYear, kMusicGenre,
    kMusicBpm, kMusicFileName};
inline constexpr int kListFileNameColumn = kListColumns;
static_assert(NamesColumnsInOrder(kListColumnsSql, kListQueryColumns));
// StartupRow: a row of that query as the start-up fill shows it (the year
// as an integer, "0" for none), with its stored values.
RecordRow StartupRow(const os::SqliteStatement& st);
// SortedYearCell: the year cell of `row` as a sort shows it: the stored year
// when it reads as an integer above 1950, else empty.
std::string SortedYearCell(const RecordRow& row);
// ShowSortedYearCell: gives the year cell of `row` the form a sort shows, once.
void ShowSortedYearCell(RecordRow& row);

// LoadRecordRows: every row of the table in the order of `column` (one of
// kSortColumns) in start-up form; none when the query fails (no table, or a
// lock held past the connection's wait), so a caller can keep what it shows
// instead of an empty or partial list.
std::optional<RecordRowList> LoadRecordRows(const os::SqliteDb& db, std::string_view column);
// ReadRecordRow: the row of record `id` in start-up form; none when it cannot
// be read.
std::optional<RecordRow> ReadRecordRow(const os::SqliteDb& db, std::string_view id);

// FindRow: the first row, searching from `start` to the end and then once
// more from row 0, with a cell among the nine that contains `needle`, both
// compared in lower case (`needle` already lowered and trimmed, not empty);
// -1 when none.
int64_t FindRow(const RecordRowList& rows, int64_t start, std::string_view needle);
// LowerText: `text` in lower case (letters beyond ASCII included).
std::string LowerText(std::string_view text);

}  // namespace collection
