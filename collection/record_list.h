// The record list's rows: one record per row with its id and eight display
// cells, held by the program and shown by the list gadget through a data
// model, so a collection of 100,000 songs fills, sorts and is searched
// without a widget item per cell. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/music_columns.h"
#include "common/record_text.h"
#include "platform/gui/report_list.h"
#include "platform/os/sqlite_db.h"

namespace collection {

// The list's columns, in the order of the Order combo and of the cells.
enum RecordListColumn : int {
  kIdColumn, kArtistColumn, kTitleColumn, kLabelColumn, kCatNoColumn, kCountryColumn, kYearColumn, kGenreColumn,
  kBpmColumn,
  kListColumns,  // their number
};

using RecordCells = std::array<std::string, kListColumns>;

// ListValue: a column's value as stored, as far as the list orders by it. The
// bytes of a text or blob are the row's cell when the cell shows them as
// stored; else they are kept in the row's `texts`.
struct ListValue {
  os::ColumnStorage type = os::ColumnStorage::kNull;
  int8_t text = -1;  // index in RecordRow::texts of the stored bytes, -1: none kept
  int64_t integer = 0;
  double real = 0;
};

struct RecordRow {
  RecordCells cells;                              // as the list shows them
  std::array<ListValue, kListColumns> stored{};   // what a sort orders by
  std::vector<std::string> texts;                 // stored bytes the cells do not show
  bool sortedYearCell = false;                    // the year cell has the form a sort shows
};

// The list's rows in their order. Each row keeps its place in memory while
// the list is sorted: a sort moves pointers, not rows.
using RecordRowList = std::vector<std::unique_ptr<RecordRow>>;

class RecordListSource : public gui::ListSource {
 public:
  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string Cell(int row, int column) const override;
  RecordRowList rows;
};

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
std::optional<RecordRow> ReadRecordRow(const os::SqliteDb& db, int64_t id);

// FindRow: the first row, searching from `start` to the end and then once
// more from row 0, with a cell among the nine that contains `needle`, both
// compared in lower case (`needle` already lowered and trimmed, not empty);
// -1 when none.
int64_t FindRow(const RecordRowList& rows, int64_t start, std::string_view needle);
// LowerText: `text` in lower case (letters beyond ASCII included).
std::string LowerText(std::string_view text);

}  // namespace collection
