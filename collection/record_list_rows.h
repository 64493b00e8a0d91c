// The record list's row types: apart, so that the state record holds them without the routines.
//
// One record per row with its id and eight display cells, held by the program
// and shown by the list gadget through a data model, so a collection of
// 100,000 songs fills, sorts and is searched without a widget item per cell.
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace collection
