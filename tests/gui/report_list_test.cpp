// Report lists: columns, rows set one by one or all at once, a program-owned source.
#include <QHeaderView>
#include <QTableView>
#include <mutex>

#include "gui_test_util.h"

namespace {

using namespace guitest;

constexpr int kWin = 0;
constexpr int kList = 24;

class List : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    ASSERT_NE(gui::OpenWindow(kWin, 0, 0, 610, 445, "List"), 0);
    // The list opens with the column "No." at 50 wide. AddListColumn with -1 appends Song at 354
    // and three columns at 50, giving the five columns the tests count.
    ASSERT_NE(gui::ReportListGadget(kList, 10, 120, 590, 270, "No.", 50), 0);
    gui::AddListColumn(kList, -1, "Song", 354);
    for (const char* t : {"Time", "BPM", "Pitch"}) gui::AddListColumn(kList, -1, t, 50);
    Drain();
  }
};

TEST_F(List, ColumnsAndCells) {
  EXPECT_EQ(gui::CountListColumns(kList), 5);
  EXPECT_EQ(gui::GetListColumnTitle(kList, 1), "Song");
  EXPECT_EQ(gui::GetListColumnWidth(kList, 1), 354);
  EXPECT_EQ(gui::GetListColumnWidth(kList, 9), -1);
  // The gadget's text reads as the first column's title.
  EXPECT_EQ(gui::GetGadgetText(kList), "No.");
  // Cells are separated by newlines. -1 appends and 0 inserts before the first row, so "First"
  // ends up in row 0 and the three-cell row in row 1.
  gui::AddGadgetItem(kList, -1, "1\nA - B\n03:20");
  gui::AddGadgetItem(kList, 0, "0\nFirst");
  EXPECT_EQ(gui::CountGadgetItems(kList), 2);
  EXPECT_EQ(gui::GetGadgetItemText(kList, 0, 1), "First");
  EXPECT_EQ(gui::GetGadgetItemText(kList, 0, 2), "");  // a missing cell reads empty
  EXPECT_EQ(gui::GetGadgetItemText(kList, 1, 2), "03:20");
  EXPECT_EQ(gui::GetGadgetItemText(kList, 5, 0), "");
  // Reading row -1, the no-selection state, yields the first column's title rather than an empty
  // cell.
  EXPECT_EQ(gui::GetGadgetItemText(kList, static_cast<int>(gui::GetGadgetState(kList)), 0), "No.");  // none selected
  // The last argument names the column, so only column 3 of row 1 changes.
  gui::SetGadgetItemText(kList, 1, "124.00", 3);
  EXPECT_EQ(gui::GetGadgetItemText(kList, 1, 3), "124.00");
  gui::SetListColumnWidth(kList, 0, 87);
  EXPECT_EQ(gui::GetListColumnWidth(kList, 0), 87);
}

TEST_F(List, RowsGrowWithALargerFont) {
  gui::SetListRows(kList, {{"1", "a"}, {"2", "b"}});
  auto* v = Widget<QTableView>(kList);
  // Row height is read before and after a 16-point font is set. The rows must grow and fit at
  // least one line of the new font.
  const int before = v->rowHeight(0);
  const auto big = gui::LoadFont(gui::kAny, "", 16);
  gui::SetGadgetFont(kList, gui::FontHandle(static_cast<int>(big)));
  EXPECT_GT(v->rowHeight(0), before);
  EXPECT_GE(v->rowHeight(0), v->fontMetrics().height());
}

TEST_F(List, SelectionIsOneFullRowKeptVisibleWithoutFocus) {
  auto* v = Widget<QTableView>(kList);
  EXPECT_EQ(v->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(v->selectionBehavior(), QAbstractItemView::SelectRows);
  // The inactive highlight must equal the active one, so the selected row keeps its colour when
  // the list loses focus.
  EXPECT_EQ(v->palette().color(QPalette::Inactive, QPalette::Highlight),
            v->palette().color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(gui::GetGadgetState(kList), -1);
  gui::SetListRows(kList, {{"1"}, {"2"}, {"3"}});
  gui::SetGadgetState(kList, 2);
  EXPECT_EQ(gui::GetGadgetState(kList), 2);
  gui::SetGadgetState(kList, 7);  // outside the list: nothing selected
  EXPECT_EQ(gui::GetGadgetState(kList), -1);
}

TEST_F(List, HundredThousandRowsAtOnce) {
  std::vector<std::vector<std::string>> rows;
  // The 100000 five-cell rows are built in a reserved vector and moved into the list in a single
  // call.
  rows.reserve(100000);
  for (int i = 0; i < 100000; ++i)
    rows.push_back({std::to_string(i + 1), "Artist " + std::to_string(i) + " - Title", "05:00", "124.00", "+0.81%"});
  gui::SetListRows(kList, std::move(rows));
  EXPECT_EQ(gui::CountGadgetItems(kList), 100000);
  EXPECT_EQ(gui::GetGadgetItemText(kList, 99999, 0), "100000");
  gui::SetGadgetState(kList, 99998);
  gui::EnsureListRowVisible(kList, 99998);
  EXPECT_EQ(gui::GetGadgetState(kList), 99998);
  // Selecting and scrolling by program must queue no gadget event for the list.
  EXPECT_EQ(CountGadgetEvents(Drain(), kList), 0);
}

// Table: a program-owned table guarded by its own lock, as a playlist would be.
class Table : public gui::ListSource {
 public:
  int RowCount() const override {
    // Both readers take the lock, so the list never reads rows while the test changes them under
    // the same lock. The lock is mutable so that the const overrides can take it.
    std::lock_guard<std::mutex> l(lock);
    return static_cast<int>(rows.size());
  }
  std::string Cell(int row, int column) const override {
    std::lock_guard<std::mutex> l(lock);
    // A row or column outside the table reads as an empty string.
    if (row < 0 || row >= static_cast<int>(rows.size())) return {};
    const auto& r = rows[static_cast<size_t>(row)];
    return column >= 0 && column < static_cast<int>(r.size()) ? r[static_cast<size_t>(column)] : std::string();
  }
  mutable std::mutex lock;
  std::vector<std::vector<std::string>> rows;
};

TEST_F(List, ProgramOwnedSourceIsShownAndReadThrough) {
  auto table = std::make_shared<Table>();
  table->rows = {{"1", "a"}, {"2", "b"}, {"3", "c"}};
  gui::BindListSource(kList, table);
  EXPECT_EQ(gui::CountGadgetItems(kList), 3);
  EXPECT_EQ(gui::GetGadgetItemText(kList, 2, 1), "c");
  gui::SetGadgetState(kList, 2);
  gui::AddGadgetItem(kList, -1, "4\nd");  // rows belong to the source
  EXPECT_EQ(gui::CountGadgetItems(kList), 3);
  {
    // Changes made under the lock are checked only after ListSourceChanged: the count of 4, the
    // changed cell and the kept selection of row 2.
    std::lock_guard<std::mutex> l(table->lock);
    table->rows.push_back({"4", "d"});
    table->rows[2][1] = "changed";
  }
  gui::ListSourceChanged(kList);
  EXPECT_EQ(gui::CountGadgetItems(kList), 4);
  EXPECT_EQ(gui::GetGadgetItemText(kList, 2, 1), "changed");
  EXPECT_EQ(gui::GetGadgetState(kList), 2);  // kept
  {
    std::lock_guard<std::mutex> l(table->lock);
    // Shrinking to one row removes the selected row 2, so the selection must reset to -1 without
    // sending an event.
    table->rows.resize(1);
  }
  gui::ListSourceChanged(kList);
  EXPECT_EQ(gui::GetGadgetState(kList), -1);  // its row is gone
  EXPECT_EQ(CountGadgetEvents(Drain(), kList), 0);
  // Binding nullptr detaches the source and leaves the list empty.
  gui::BindListSource(kList, nullptr);
  EXPECT_EQ(gui::CountGadgetItems(kList), 0);
}

}  // namespace
