// Items of gadgets (combo box entries, panel tabs, report list rows) and the gadget lists
// of panel tabs.
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>

#include "platform/gui/gadgets.h"
#include "platform/gui/internal.h"
#include "platform/gui/report_list_view.h"

namespace gui {

using namespace detail;

namespace {
// Cells: a row text split at LF into its cells.
std::vector<std::string> Cells(std::string_view text) {
  // Splits at every LF and keeps empty cells: "a\nb" gives {"a","b"}, "a\n" gives {"a",""}, and an
  // empty text gives one empty cell.
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t lf = text.find('\n', start);
    out.emplace_back(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return out;
}

// Saves the current list on listStack before replacing it, so that CloseGadgetList can restore it.
// The new list's third field starts as nullptr.
void PushList(QWidget* parent, int window) {
  auto& s = S();
  s.listStack.push_back(s.current);
  s.current = {parent, window, nullptr};
}
}  // namespace

// AddGadgetItem: a panel tab's page becomes the current gadget list, as OpenGadgetList
// would make it.
void AddGadgetItem(int gadget, int position, std::string_view text) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return;
  ProgramChange guard;
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case Kind::kCombo: {
      auto* c = static_cast<QComboBox*>(w);
      // Out-of-range positions append: with 3 items, position -1 or 7 becomes 3.
      c->insertItem(position < 0 || position > c->count() ? c->count() : position, ToQ(text));
      break;
    }
    case Kind::kPanel: {
      auto* t = static_cast<QTabWidget*>(w);
      // The page is created without a parent. insertTab reparents it into the tab widget, which
      // then owns it.
      auto* page = new QWidget;
      t->insertTab(position < 0 || position > t->count() ? t->count() : position, page, ToQ(text));
      // The next tab of the panel whose tab is open replaces it as the current list.
      auto& s = S();
      QWidget* open = s.current.parent.data();
      // A tab page's parent is the tab widget's internal stack, and that stack's parent is the tab
      // widget, so this tests whether the current list is a page of this same panel. Replacing
      // instead of pushing keeps one saved entry per panel. Adding three tabs to a panel opened
      // from a window leaves listStack holding only the window, so a single CloseGadgetList
      // returns there.
      if (open != nullptr && open->parentWidget() != nullptr && open->parentWidget()->parentWidget() == t)
        s.current = {page, g->window, nullptr};
      else
        PushList(page, g->window);
      break;
    }
    // The text holds the row's cells, and the position reaches InsertRow without clamping.
    case Kind::kReportList: FindList(gadget)->model().InsertRow(position, Cells(text)); break;
    case Kind::kListBox: {
      auto* l = static_cast<QListWidget*>(w);
      l->insertItem(position < 0 || position > l->count() ? l->count() : position, ToQ(text));
      break;
    }
    default: break;
  }
}

void RemoveGadgetItem(int gadget, int position) {
  GadgetRec* g = FindGadget(gadget);
  // Negative positions are ignored for every kind.
  if (g == nullptr || position < 0) return;
  ProgramChange guard;
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case Kind::kCombo: static_cast<QComboBox*>(w)->removeItem(position); break;
    case Kind::kPanel: {
      auto* t = static_cast<QTabWidget*>(w);
      if (QWidget* page = t->widget(position)) {
        t->removeTab(position);
        // removeTab only detaches the page, so it is deleted here together with the gadgets placed
        // on it. An out-of-range position yields no page and changes nothing.
        delete page;
      }
      break;
    }
    case Kind::kReportList: FindList(gadget)->model().RemoveRow(position); break;
    // takeItem hands over the row, or nullptr when out of range, and delete ignores nullptr.
    case Kind::kListBox: delete static_cast<QListWidget*>(w)->takeItem(position); break;
    default: break;
  }
}

void ClearGadgetItems(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return;
  ProgramChange guard;
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case Kind::kCombo: static_cast<QComboBox*>(w)->clear(); break;
    case Kind::kPanel:
      while (CountGadgetItems(gadget) > 0) RemoveGadgetItem(gadget, 0);
      break;
    case Kind::kReportList: FindList(gadget)->model().SetRows({}); break;
    case Kind::kListBox: static_cast<QListWidget*>(w)->clear(); break;
    default: break;
  }
}

int CountGadgetItems(int gadget) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return 0;
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case Kind::kCombo: return static_cast<QComboBox*>(w)->count();
    case Kind::kPanel: return static_cast<QTabWidget*>(w)->count();
    case Kind::kReportList: return FindList(gadget)->model().Rows();
    case Kind::kListBox: return static_cast<QListWidget*>(w)->count();
    default: return 0;
  }
}

std::string GetGadgetItemText(int gadget, int item, int column) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr) return {};
  // Item -1 on a report list reads the column title. On any other kind a negative item gives an
  // empty string.
  if (item == -1 && g->kind == Kind::kReportList) return FindList(gadget)->model().Title(column);
  if (item < 0) return {};
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case Kind::kCombo: return FromQ(static_cast<QComboBox*>(w)->itemText(item));
    case Kind::kPanel: return FromQ(static_cast<QTabWidget*>(w)->tabText(item));
    case Kind::kReportList: return FindList(gadget)->model().Cell(item, column);
    case Kind::kListBox: {
      auto* it = static_cast<QListWidget*>(w)->item(item);
      // item returns nullptr for an out-of-range row, which reads as empty text.
      return it ? FromQ(it->text()) : std::string();
    }
    default: return {};
  }
}

void SetGadgetItemText(int gadget, int item, std::string_view text, int column) {
  GadgetRec* g = FindGadget(gadget);
  if (g == nullptr || item < 0) return;
  ProgramChange guard;
  QWidget* w = g->widget.data();
  switch (g->kind) {
    case Kind::kCombo:
      // Only existing combo items change: an index at or past count is skipped.
      if (item < static_cast<QComboBox*>(w)->count()) static_cast<QComboBox*>(w)->setItemText(item, ToQ(text));
      break;
    case Kind::kPanel: static_cast<QTabWidget*>(w)->setTabText(item, ToQ(text)); break;
    case Kind::kReportList: FindList(gadget)->model().SetCell(item, column, std::string(text)); break;
    case Kind::kListBox:
      if (auto* it = static_cast<QListWidget*>(w)->item(item)) it->setText(ToQ(text));
      break;
    default: break;
  }
}

// Unlike the panel branch of AddGadgetItem, this always pushes, so each successful call needs its
// own CloseGadgetList. An unknown number, a non-panel, or a tab index without a page returns false
// and pushes nothing.
bool OpenGadgetList(int panel, int item) {
  GadgetRec* g = FindGadget(panel);
  if (g == nullptr || g->kind != Kind::kPanel) return false;
  QWidget* page = static_cast<QTabWidget*>(g->widget.data())->widget(item);
  if (page == nullptr) return false;
  PushList(page, g->window);
  return true;
}

void CloseGadgetList() {
  auto& s = S();
  // With nothing saved, the current list stays as it is, so extra calls do nothing.
  if (s.listStack.empty()) return;
  s.current = s.listStack.back();
  s.listStack.pop_back();
}

}  // namespace gui
