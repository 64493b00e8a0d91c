#include "collection/record_actions.h"

#include <optional>
#include <string>

#include "collection/collection_state.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/record_form.h"
#include "collection/record_list.h"
#include "collection/record_list_sort.h"
#include "common/config_file.h"
#include "common/music_columns.h"
#include "common/sql_text.h"
#include "editor/editor_database.h"
#include "editor/form_path.h"
#include "platform/gui/gui.h"

namespace collection {

namespace {

constexpr std::string_view kAskView =
    "This record has not yet been saved. Do you really want to view another record?";
constexpr std::string_view kAskAdd = "This record has not yet been saved. Do you really want to add another record?";
constexpr std::string_view kAskSort = "This record has not yet been saved. Do you really want to sort the list?";
constexpr std::string_view kAskFind = "This record has not yet been saved. Do you really want to search?";

int64_t SelectedRow() { return gui::GetGadgetState(kRecordList); }

void SelectRow(int64_t row) {
  gui::SetGadgetState(kRecordList, row);
  if (row >= 0) gui::EnsureListRowVisible(kRecordList, static_cast<int>(row));
}

}  // namespace

void OnRecordListChange(int eventType) {
  const int64_t newRow = SelectedRow();
  if (!ListReady || eventType != gui::kTypeChange || newRow == LastListRow) return;
  // A change that leaves no row selected names no record to view.
  if (newRow < 0) {
    SelectFormRecordRow();
    return;
  }
  if (FormIsUnsaved()) {
    // The list shows the record the form holds while the question is open,
    // and goes on showing it after a No.
    SelectFormRecordRow();
    // An unsaved new record is not dropped silently, even as the only row.
    if (RecordCount > 1 || NewRecordMode) {
      if (!AskUnsaved(kAskView)) return;
    }
    gui::SetGadgetState(kRecordList, newRow);
  }
  // A record that cannot be read leaves the form, and the list shows the
  // form's row again: clicking that row once more tries again.
  ShowRecord();
}

void NewRecord(int) {
  if (FormIsUnsaved() && !AskUnsaved(kAskAdd)) return;
  NewRecordMode = true;
  ClearRecordForm();
  SelectFormRecordRow();
  gui::SetActiveGadget(kFileField);
  for (int g : {kSaveButton, kScaleTrackBar, kAddRecordButton, kDeleteRecordButton, kZoomToSelectionButton,
                kZoomInButton, kZoomOutButton, kZoomFullButton, kPlayButton, kMarkerKindCombo, kAddMarkerButton,
                kDeleteMarkerButton, kTestTransitionsButton})
    gui::DisableGadget(g, true);
  // The waveform view's zoom state (zoom in off, view full) comes with the view.
  SavedSnapshot = RecordSnapshot();
}

void DeleteRecord(int) {
  // The record deleted is the one the form holds, whose row the list shows.
  const int64_t row = FormRecordRow();
  if (row < 0) return;
  // The row leaves the list only once it has left the table; it is matched
  // by the value its id holds, also a real one another program stored.
  if (!editor::DeleteRecordRow(EditorDb(), "DELETE FROM music WHERE id=?1", FormRecordId)) return;
  // The form keeps the deleted record's values, which no row stands for now:
  // no save or test can write them into another record, and its preview ends
  // with it.
  FormRecordId.clear();
  if (gui::GetGadgetText(kPlayButton) == "Stop") StopPreview();
  RecordCount -= 1;
  gui::SetGadgetText(kRecordCountLabel, std::to_string(RecordCount) + " Records");
  if (RecordCount == 0) {
    NewRecordMode = true;
    for (int g : {kAddRecordButton, kDeleteRecordButton, kOrderCombo, kFindButton, kSaveButton})
      gui::DisableGadget(g, true);
    ClearRecordForm();
    // The empty form is what there is to keep: closing asks nothing.
    SavedSnapshot = RecordSnapshot();
  }
  auto& rows = RecordRows();
  if (row < static_cast<int64_t>(rows.size())) rows.erase(rows.begin() + row);
  RecordListChanged();
  gui::SetGadgetState(kRecordList, -1);
  ShowRecord();
}

// The Order combo's items are the list's columns, sorted by the table's
// columns of the same names.
static_assert(std::size(kSortColumns) == kListColumns);
static_assert([] {
  for (int i = 0; i < kListColumns; ++i) {
    if (kMusicColumnNames[kListQueryColumns[static_cast<size_t>(i)]] != kSortColumns[i]) return false;
  }
  return true;
}());

void SortRecordList(int) {
  const int64_t item = gui::GetGadgetState(kOrderCombo);
  // A sort that does not happen leaves the combo on the order the list shows.
  if ((FormIsUnsaved() && !AskUnsaved(kAskSort)) || item < 0 || item >= static_cast<int64_t>(std::size(kSortColumns))) {
    gui::SetGadgetState(kOrderCombo, SortItem);
    return;
  }
  SortItem = item;
  const int64_t selected = SelectedRow();
  // The rows the list holds are sorted where they are, in the order the
  // table's ORDER BY would give (the combo's items are the list's columns):
  // no query holds the window while it reads a large collection again.
  SortRecordRows(RecordRows(), static_cast<int>(item));
  RecordListChanged();
  if (selected >= 0 && selected < static_cast<int64_t>(RecordRows().size())) gui::SetGadgetState(kRecordList, selected);
  ShowRecord();
}

void FindRecord(int) {
  if (FormIsUnsaved() && !AskUnsaved(kAskFind)) return;
  const auto& rows = RecordRows();
  int64_t start = SelectedRow() + 1;
  if (start >= static_cast<int64_t>(rows.size())) start = 0;
  const std::string typed = gui::GetGadgetText(kSearchField);
  const std::string needle = TrimBlanks(LowerText(typed));
  if (needle.empty()) return;
  const int64_t found = FindRow(rows, start, needle);
  if (found < 0) {
    gui::MessageBox("Nothing found", "No match for: " + typed, gui::kMessageOk | gui::kIconNone);
    return;
  }
  SelectRow(found);
  ShowRecord();
}

void ChooseSleeve(int) {
  const std::string current = FormPath(kSleeveField);
  const std::string start = current.empty() ? PathConfig.SleevesPath : current;
  const std::string chosen =
      gui::OpenFileDialog("Select an image file", start, "Image files (*.jpg) |*.jpg");
  if (chosen.empty()) return;
  // A picture outside the sleeves root could never be found again from the
  // path the table stores: the root must begin the path, at a folder boundary.
  if (StripRootPath(PathConfig.SleevesPath, chosen) == chosen && !PathConfig.SleevesPath.empty()) {
    gui::MessageBox("Sleeves path not found",
                    "Please select a file from your sleeves root path " + PathConfig.SleevesPath,
                    gui::kMessageOk | gui::kIconWarning);
    return;
  }
  if (LostFileName(chosen)) {
    gui::MessageBox("Invalid image file", kLostFileNameText, gui::kMessageOk | gui::kIconWarning);
    return;
  }
  ShowSleevePicture(chosen);
  ShowFormPath(kSleeveField, chosen);
}

}  // namespace collection
