// Report lists: a table model over the list's own rows or a program-owned source, shown
// by a table view with single full-row selection.
#include "platform/gui/report_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPalette>

#include "platform/gui/internal.h"
#include "platform/gui/report_list_view.h"

namespace gui {
namespace detail {

// The table is flat, so any valid parent has no rows; a source reporting a negative count is
// clamped to 0.
int ListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  return source ? std::max(0, source->RowCount()) : static_cast<int>(rows.size());
}

// The column count is the number of titles, with or without a source.
int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(titles.size());
}

// Rows shorter than the column count read as empty: row {"a"} under three titles gives "" for
// column 2. With a source bound, the source is asked directly.
std::string ListModel::Cell(int row, int column) const {
  if (row < 0 || column < 0 || row >= rowCount()) return {};
  if (source) return source->Cell(row, column);
  const auto& r = rows[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < r.size() ? r[static_cast<size_t>(column)] : std::string();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // Cells pass through ShownText, so CR LF shows as a single line break.
  return ShownText(Cell(index.row(), index.column()));
}

QVariant ListModel::headerData(int section, Qt::Orientation o, int role) const {
  if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
  if (section < 0 || section >= static_cast<int>(titles.size())) return {};
  return ToQ(titles[static_cast<size_t>(section)]);
}

// Does nothing while a source is bound, keeping rows empty. An out-of-range position appends: -1
// with 4 rows inserts at 4.
void ListModel::InsertRow(int position, std::vector<std::string> cells) {
  if (source) return;
  const int n = static_cast<int>(rows.size());
  if (position < 0 || position > n) position = n;
  beginInsertRows({}, position, position);
  rows.insert(rows.begin() + position, std::move(cells));
  endInsertRows();
}

void ListModel::RemoveRow(int row) {
  if (source || row < 0 || row >= static_cast<int>(rows.size())) return;
  beginRemoveRows({}, row, row);
  rows.erase(rows.begin() + row);
  endRemoveRows();
}

void ListModel::SetRows(std::vector<std::vector<std::string>> all) {
  if (source) return;
  beginResetModel();
  rows = std::move(all);
  endResetModel();
}

// The dataChanged range covers the whole row; max(0, ...) keeps the last column index at 0 when
// there are no columns.
void ListModel::SetRow(int row, std::vector<std::string> cells) {
  if (source || row < 0 || row >= static_cast<int>(rows.size())) return;
  rows[static_cast<size_t>(row)] = std::move(cells);
  emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
}

// A short row is grown with empty cells: column 4 on a 2-cell row makes it 5 cells. Columns beyond
// the titles are stored but not shown.
void ListModel::SetCell(int row, int column, std::string text) {
  if (source || row < 0 || column < 0 || row >= static_cast<int>(rows.size())) return;
  auto& r = rows[static_cast<size_t>(row)];
  if (r.size() <= static_cast<size_t>(column)) r.resize(static_cast<size_t>(column) + 1);
  r[static_cast<size_t>(column)] = std::move(text);
  emit dataChanged(index(row, column), index(row, column));
}

// InsertColumn: the cells of existing rows move with their columns.
void ListModel::InsertColumn(int position, std::string title) {
  const int n = static_cast<int>(titles.size());
  if (position < 0 || position > n) position = n;
  beginInsertColumns({}, position, position);
  titles.insert(titles.begin() + position, std::move(title));
  for (auto& r : rows)
    if (static_cast<size_t>(position) < r.size()) r.insert(r.begin() + position, std::string());
  endInsertColumns();
}

// Rows too short to have that cell are left as they are.
void ListModel::RemoveColumn(int position) {
  if (position < 0 || position >= static_cast<int>(titles.size())) return;
  beginRemoveColumns({}, position, position);
  titles.erase(titles.begin() + position);
  for (auto& r : rows)
    if (static_cast<size_t>(position) < r.size()) r.erase(r.begin() + position);
  endRemoveColumns();
}

void ListModel::SetTitle(int column, std::string title) {
  if (column < 0 || column >= static_cast<int>(titles.size())) return;
  titles[static_cast<size_t>(column)] = std::move(title);
  emit headerDataChanged(Qt::Horizontal, column, column);
}

std::string ListModel::Title(int column) const {
  if (column < 0 || column >= static_cast<int>(titles.size())) return {};
  return titles[static_cast<size_t>(column)];
}

void ListModel::SetSource(std::shared_ptr<const ListSource> s) {
  beginResetModel();
  // Own rows are dropped inside the reset, so rows stays empty while a source is bound and comes
  // back empty when nullptr is passed.
  rows.clear();
  source = std::move(s);
  endResetModel();
}

void ListModel::SourceChanged() {
  // An empty reset pair makes the view re-read row count and cells from the source.
  beginResetModel();
  endResetModel();
}

// ListView: single full-row selection that keeps its colour without the focus; fixed
// row heights so that very long lists lay out at once.
ListView::ListView(int number, bool gridLines) {
  // The model is a member, so it lives exactly as long as the view.
  setModel(&model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(gridLines);
  setWordWrap(false);
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Fixed row height of the font height plus 4 pixels, so the view need not measure each row.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  QPalette pal = palette();
  // Copying the active highlight colours into the inactive group keeps the selection visible
  // without the focus.
  pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
  pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
               pal.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(pal);
  // One user selection changes the selection model once (the old row's deselection
  // included), so it raises one event.
  QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged,
                   [number] { QueueGadgetEvent(number, kTypeChange); });
  QObject::connect(this, &QAbstractItemView::doubleClicked,
                   [number] { QueueGadgetEvent(number, kTypeLeftDoubleClick); });
}

int ListView::SelectedRow() const {
  const QModelIndexList sel = selectionModel()->selectedRows();
  // Single selection gives at most one selected row; -1 when none.
  return sel.isEmpty() ? -1 : sel.first().row();
}

void ListView::SelectRow(int row) {
  // The guard is set before any change, so the selectionChanged signal raised here queues no
  // event.
  ProgramChange guard;
  if (row < 0 || row >= model_.Rows()) {
    selectionModel()->clearSelection();
    return;
  }
  // ClearAndSelect with Rows selects the whole row and moves the current index in one change.
  selectionModel()->setCurrentIndex(model_.index(row, 0),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

ListView* FindList(int list) {
  GadgetRec* g = FindGadget(list);
  // The kind check is what makes the static_cast to ListView valid.
  if (g == nullptr || g->kind != Kind::kReportList) return nullptr;
  return static_cast<ListView*>(g->widget.data());
}

}  // namespace detail

using detail::FindList;
using detail::ProgramChange;

void AddListColumn(int list, int position, std::string_view title, int width) {
  auto* v = FindList(list);
  if (v == nullptr) return;
  // The guard keeps any selection signal raised by the column change from queuing an event.
  ProgramChange guard;
  const int n = v->model().columnCount();
  // Clamped the same way InsertColumn clamps, so setColumnWidth addresses the column actually
  // inserted: position 9 with 2 columns becomes 2.
  if (position < 0 || position > n) position = n;
  v->model().InsertColumn(position, std::string(title));
  // A negative width is set as 0.
  v->setColumnWidth(position, std::max(0, width));
}

void RemoveListColumn(int list, int position) {
  auto* v = FindList(list);
  if (v == nullptr) return;
  ProgramChange guard;
  v->model().RemoveColumn(position);
}

int CountListColumns(int list) {
  auto* v = FindList(list);
  return v ? v->model().columnCount() : 0;
}

void SetListColumnWidth(int list, int column, int width) {
  auto* v = FindList(list);
  // An out-of-range column is ignored rather than sized.
  if (v == nullptr || column < 0 || column >= v->model().columnCount()) return;
  v->setColumnWidth(column, std::max(0, width));
}

int GetListColumnWidth(int list, int column) {
  auto* v = FindList(list);
  if (v == nullptr || column < 0 || column >= v->model().columnCount()) return -1;
  return v->columnWidth(column);
}

void SetListColumnTitle(int list, int column, std::string_view title) {
  if (auto* v = FindList(list)) v->model().SetTitle(column, std::string(title));
}

std::string GetListColumnTitle(int list, int column) {
  auto* v = FindList(list);
  return v ? v->model().Title(column) : std::string();
}

void SetListRows(int list, std::vector<std::vector<std::string>> rows) {
  auto* v = FindList(list);
  if (v == nullptr) return;
  // The model reset clears the selection; the guard keeps that from raising an event.
  ProgramChange guard;
  v->model().SetRows(std::move(rows));
}

void SetListRow(int list, int row, std::vector<std::string> cells) {
  auto* v = FindList(list);
  if (v == nullptr) return;
  ProgramChange guard;
  v->model().SetRow(row, std::move(cells));
}

void BindListSource(int list, std::shared_ptr<const ListSource> source) {
  auto* v = FindList(list);
  if (v == nullptr) return;
  // Binding resets the model, which clears the selection without an event.
  ProgramChange guard;
  v->model().SetSource(std::move(source));
}

// ListSourceChanged: a reset re-reads everything; the selected row is put back when the
// source still has it.
void ListSourceChanged(int list) {
  auto* v = FindList(list);
  if (v == nullptr) return;
  ProgramChange guard;
  // Read before the reset, which clears the selection.
  const int selected = v->SelectedRow();
  v->model().SourceChanged();
  // Restored only when the row still exists: selected row 7 with the source now at 5 rows stays
  // cleared. SelectRow's own guard nests inside this one, since ProgramChange counts depth.
  if (selected >= 0 && selected < v->model().Rows()) v->SelectRow(selected);
}

void EnsureListRowVisible(int list, int row) {
  auto* v = FindList(list);
  if (v == nullptr || row < 0 || row >= v->model().Rows()) return;
  // Scrolls to the row's first column; the request is ignored for an unknown list or a row outside
  // the table.
  v->scrollTo(v->model().index(row, 0));
}

}  // namespace gui
