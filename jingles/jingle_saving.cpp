#include "jingles/jingle_saving.h"

#include <algorithm>
#include <optional>

#include "common/config_file.h"
#include "common/record_text.h"
#include "common/sql_text.h"
#include "editor/editor_database.h"
#include "editor/form_path.h"
#include "jingles/jingle_list.h"
#include "jingles/jingles_state.h"
#include "jingles/jingles_window.h"
#include "platform/gui/gui.h"

namespace jingles {

namespace {

// The stored form of a text value: trimmed, then the backslash step (the
// quote doubling of a statement text is not needed for a bound value).
std::string Stored(std::string_view text) { return EscapeSqlText(TrimBlanks(text)); }

// Run: `sql` with the file and continue texts and, for an update, the id the
// list shows (matched by the value it holds).
bool Run(std::string_view sql, const std::string& file, const std::string& cont, std::optional<std::string_view> id,
         int fileIndex, int contIndex) {
  os::SqliteStatement st;
  if (!st.Prepare(JinglesDb(), sql)) return false;
  st.BindText(fileIndex, file);
  st.BindText(contIndex, cont);
  if (id && !editor::BindRecordId(st, 3, *id)) return false;
  return st.Step() == os::StepResult::kDone;
}

void ErrorBox(std::string_view text) { gui::MessageBox("Error", text, gui::kMessageOk | gui::kIconError); }

}  // namespace

std::string SaveJingle() {
  std::string cont = gui::GetGadgetText(kContinueField);
  std::replace(cont.begin(), cont.end(), ':', '.');
  gui::SetGadgetText(kContinueField, cont);

  const std::string fileField = FormPath(kFileField);
  std::string errors;
  if (fileField.empty()) errors += "- File is empty\r";
  if (!errors.empty()) {
    gui::MessageBox("Warning", "The following error(s) must be corrected:\r\r" + errors,
                    gui::kMessageOk | gui::kIconWarning);
    return errors;
  }
  gui::DisableGadget(kAddJingleButton, false);
  gui::DisableGadget(kDeleteJingleButton, false);

  const std::string file = Stored(StripRootPath(PathConfig.JinglesPath, fileField));
  const std::string stored = Stored(cont);
  if (NewRecordMode) {
    if (!Run("INSERT INTO jingles (filename, continue) VALUES (?1, ?2)", file, stored, std::nullopt, 1, 2)) {
      ErrorBox(editor::InsertFailureText(JinglesDb(), "jingles", "Record could not be inserted"));
      return errors;
    }
    // The new row's own id, whatever other programs inserted meanwhile.
    FormJingleId = std::to_string(JinglesDb().LastInsertId());
    AddJingleRow(FormJingleId, fileField);
    RecordCount += 1;
    NewRecordMode = false;
    ShowRecordCount();
    SelectFormJingleRow();
    return errors;
  }

  // The form is written back into the jingle it came from, whatever row is
  // selected. A form without one (its jingle deleted) reaches no statement
  // and, like a row deleted by another program, fails: the user must not
  // believe the jingle was saved.
  if (FormJingleId.empty()) {
    ErrorBox("Record could not be updated");
    return errors;
  }
  if (!Run("UPDATE jingles SET continue=?2, filename=?1 WHERE id=?3", file, stored, FormJingleId, 1, 2) ||
      JinglesDb().Changes() == 0) {
    ErrorBox(editor::FailureText(JinglesDb(), "Record could not be updated"));
    return errors;
  }
  const int64_t row = FormJingleRow();
  if (row >= 0) gui::SetGadgetItemText(kJingleList, static_cast<int>(row), FileNamePart(fileField), 1);
  return errors;
}

}  // namespace jingles
