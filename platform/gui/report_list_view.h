// The model and view behind a report list gadget.
//
// Invariant: while `source` is set the model shows it and `rows` stays empty; otherwise
// `rows` holds the list's own cells, row by row.
#pragma once
#include <QAbstractTableModel>
#include <QTableView>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/report_list.h"

namespace gui::detail {

class ListModel : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;

  std::string Cell(int row, int column) const;  // "" outside the table
  int Rows() const { return rowCount(); }
  bool HasSource() const { return source != nullptr; }

  void InsertRow(int position, std::vector<std::string> cells);
  void RemoveRow(int row);
  void SetRows(std::vector<std::vector<std::string>> all);
  void SetRow(int row, std::vector<std::string> cells);
  void SetCell(int row, int column, std::string text);
  void InsertColumn(int position, std::string title);
  void RemoveColumn(int position);
  void SetTitle(int column, std::string title);
  std::string Title(int column) const;
  void SetSource(std::shared_ptr<const ListSource> s);
  void SourceChanged();

 private:
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> rows;
  std::shared_ptr<const ListSource> source;
};

class ListView : public QTableView {
 public:
  explicit ListView(int number, bool gridLines);
  ListModel& model() { return model_; }
  int SelectedRow() const;
  void SelectRow(int row);  // -1 clears; raises no event

 private:
  ListModel model_;
};

// FindList: the view of a report list gadget, nullptr for anything else.
ListView* FindList(int list);

}  // namespace gui::detail
