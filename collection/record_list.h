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

#include "common/record_text.h"
#include "platform/gui/report_list.h"
#include "platform/os/sqlite_db.h"

namespace collection {

using RecordRow = std::array<std::string, 9>;

class RecordListSource : public gui::ListSource {
 public:
  int RowCount() const override { return static_cast<int>(rows.size()); }
  std::string Cell(int row, int column) const override;
  std::vector<RecordRow> rows;
};

// RecordRows: the rows the record list shows (owned here, shown by the list).
std::vector<RecordRow>& RecordRows();
// BindRecordList: shows RecordRows() in the record list gadget.
void BindRecordList();
// RecordListChanged: the list re-reads its rows after any change of them.
void RecordListChanged();

// The display forms of the list's cells.
// BpmCell: two decimals, '.', padded on the left with '0' to six characters;
// a longer text keeps its first six (95.3 -> "095.30").
std::string BpmCell(double bpm);
// ArtistCell: the artist, or, when artist and title trimmed of blanks are
// both empty, the file name part of `file`.
std::string ArtistCell(std::string_view artist, std::string_view title, std::string_view file);

// The query of the list's columns and its row forms.
inline constexpr std::string_view kListColumnsSql =
    "SELECT id, artist, title, label, catno, country, year, genre, bpm, filename FROM music ORDER BY ";
// StartupRow: a row of that query as the start-up fill shows it (the year
// as an integer, "0" for none).
RecordRow StartupRow(const os::SqliteStatement& st);
// SortedRow: a row as a sort shows it (the year only when above 1950).
RecordRow SortedRow(const os::SqliteStatement& st);

// LoadRecordRows: the rows of the query ordered by `column` (one of
// kSortColumns), each formed by `form`; none when the query fails (no table,
// or a lock held past the connection's wait), so a caller can keep what it
// shows instead of an empty or partial list.
std::optional<std::vector<RecordRow>> LoadRecordRows(const os::SqliteDb& db, std::string_view column,
                                                     RecordRow (*form)(const os::SqliteStatement&));

// FindRow: the first row, searching from `start` to the end and then once
// more from row 0, with a cell among the nine that contains `needle`, both
// compared in lower case (`needle` already lowered and trimmed, not empty);
// -1 when none.
int64_t FindRow(const std::vector<RecordRow>& rows, int64_t start, std::string_view needle);
// LowerText: `text` in lower case (letters beyond ASCII included).
std::string LowerText(std::string_view text);

}  // namespace collection
