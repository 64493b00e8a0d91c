// Report lists: rows of text cells under titled columns, shown through a data model so
// that very long lists fill quickly. The generic item routines of gadgets.h work on them
// as well (AddGadgetItem with cells separated by "\n", GetGadgetItemText per column,
// GetGadgetState / SetGadgetState for the selected row, -1 for none).
//
// Selection: single, full row, kept visible without the focus. The program's own
// selection (SetGadgetState) raises nothing; one selection by the user raises exactly
// one kEventGadget of type kTypeChange (the old row's deselection included).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

// AddListColumn: inserts a column at position (-1 appends) with its title and width.
void AddListColumn(int list, int position, std::string_view title, int width);
void RemoveListColumn(int list, int position);
int CountListColumns(int list);
void SetListColumnWidth(int list, int column, int width);
int GetListColumnWidth(int list, int column);    // -1 for a bad column
void SetListColumnTitle(int list, int column, std::string_view title);
std::string GetListColumnTitle(int list, int column);

// SetListRows: replaces every row at once (cells beyond the column count are kept but not
// shown; missing cells read as empty). The selection is cleared without an event.
void SetListRows(int list, std::vector<std::vector<std::string>> rows);
// SetListRow: replaces the cells of one existing row.
void SetListRow(int list, int row, std::vector<std::string> cells);

// ListSource: a program-owned table shown by a list instead of the list's own rows. The
// list calls it on the GUI thread only, whenever it paints or is asked for a cell; the
// owner keeps it consistent (for example under its own lock) and reports changes with
// ListSourceChanged. While a source is bound the list's own item routines read through
// it, and the routines that change rows do nothing.
class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual int RowCount() const = 0;
  virtual std::string Cell(int row, int column) const = 0;
};
// BindListSource: shows the source (nullptr returns to the list's own rows, emptied).
void BindListSource(int list, std::shared_ptr<const ListSource> source);
// ListSourceChanged: rows or cells of the bound source changed; the list re-reads them.
// The selection is kept when its row still exists, else cleared, without an event.
void ListSourceChanged(int list);

// EnsureListRowVisible: scrolls so that the row can be seen.
void EnsureListRowVisible(int list, int row);

}  // namespace gui
