#include "jingles/jingle_list.h"

#include <optional>

#include "common/app_folder.h"
#include "common/config_file.h"
#include "common/record_text.h"
#include "common/settings_groups.h"
#include "common/sql_text.h"
#include "common/time_text.h"
#include "editor/audio_file_check.h"
#include "editor/editor_database.h"
#include "editor/form_path.h"
#include "jingles/continue_marker.h"
#include "jingles/jingles_state.h"
#include "jingles/jingles_window.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

namespace jingles {

namespace {

constexpr int kTimeLabels[] = {kCursorTimeLabel,     kSelectionBeginLabel, kSelectionEndLabel,
                               kSelectionLengthLabel, kViewBeginLabel,     kViewEndLabel,
                               kViewLengthLabel};

void ResetTimeLabels() {
  for (int g : kTimeLabels) gui::SetGadgetText(g, FormatTime(0));
}


std::string IdOfCell(const std::string& cell) { return cell.substr(0, cell.find_first_of("\r\n")); }

}  // namespace

int64_t FormJingleRow() {
  if (NewRecordMode || FormJingleId.empty()) return -1;
  const int rows = gui::CountGadgetItems(kJingleList);
  for (int r = 0; r < rows; ++r)
    if (IdOfCell(gui::GetGadgetItemText(kJingleList, r, 0)) == FormJingleId) return r;
  return -1;
}

void SelectFormJingleRow() {
  const int64_t row = FormJingleRow();
  gui::SetGadgetState(kJingleList, row);
  if (row >= 0) gui::EnsureListRowVisible(kJingleList, static_cast<int>(row));
  LastListRow = row;
}

std::string SelectedJingleId() {
  const int64_t row = gui::GetGadgetState(kJingleList);
  if (row < 0 || row >= gui::CountGadgetItems(kJingleList)) return gui::GetListColumnTitle(kJingleList, 0);
  return IdOfCell(gui::GetGadgetItemText(kJingleList, static_cast<int>(row), 0));
}

void AddJingleRow(std::string_view id, std::string_view file) {
  gui::AddGadgetItem(kJingleList, -1, std::string(id) + "\n" + FileNamePart(file));
}

void ShowRecordCount() { gui::SetGadgetText(kRecordCountLabel, std::to_string(RecordCount) + " Records"); }

bool FillJingleList() {
  gui::ClearGadgetItems(kJingleList);
  RecordCount = 0;
  os::SqliteStatement st;
  if (!st.Prepare(JinglesDb(), "SELECT id, filename FROM jingles ORDER BY id")) return false;
  for (;;) {
    switch (st.Step()) {
      case os::StepResult::kRow:
        // The list shows the name as chosen, not its stored escaped form.
        AddJingleRow(editor::RecordIdText(st, 0), UnescapeSqlText(st.ColumnText(1)));
        RecordCount += 1;
        break;
      case os::StepResult::kDone: return true;
      case os::StepResult::kError:
        gui::ClearGadgetItems(kJingleList);
        RecordCount = 0;
        return false;
    }
  }
}

void ClearJingleForm() {
  ResetTimeLabels();
  gui::SetGadgetText(kMarkerCombo, kContinueMarker);
  gui::SetGadgetText(kContinueField, "");
  gui::SetGadgetText(kFileField, "");
  // The file of the jingle shown before goes with it: no preview of it goes on, and
  // nothing of it can be drawn, played or marked again.
  UnloadWaveform();
  RefreshJingleMarkerControls();
}

void OnJingleListChange(int eventType) {
  const int64_t row = gui::GetGadgetState(kJingleList);
  if (!ListReady || eventType != gui::kTypeChange || row == LastListRow) return;
  // A jingle that cannot be read leaves the form, and the list shows the
  // form's row again: clicking that row once more tries again.
  ShowJingle();
}

bool ShowJingle() {
  const std::string id = SelectedJingleId();
  if (id == "ID") {
    // Nothing to load: the form keeps its jingle, and the list shows it.
    SelectFormJingleRow();
    return true;
  }

  // The row is read before the form changes. A jingle deleted meanwhile
  // shows empty values; one that cannot be read changes nothing.
  os::SqliteStatement st;
  if (!editor::ReadRecord(JinglesDb(), "SELECT * FROM jingles WHERE id=?1 LIMIT 1", id, st)) {
    SelectFormJingleRow();
    return false;
  }

  ClearJingleForm();
  if (IsPreviewing()) StopPreview();
  gui::DisableGadget(kAddJingleButton, false);
  gui::DisableGadget(kDeleteJingleButton, false);
  NewRecordMode = false;
  FormJingleId = id;

  ShowFormPath(kFileField, ToBackslashes(PathConfig.JinglesPath + UnescapeSqlText(st.ColumnText(1))));
  const std::string cont = st.ColumnText(2);
  if (!TrimBlanks(cont).empty()) gui::SetGadgetText(kContinueField, PadTime(cont, false));
  st.Finish();

  for (int g : {kMarkerCombo, kAddMarkerButton, kDeleteMarkerButton, kPlayButton, kSaveButton})
    gui::DisableGadget(g, true);
  LoadWaveform();
  SelectFormJingleRow();
  return true;
}

void NewJingle(int) {
  if (RecordCount >= MaxJingles) {
    gui::MessageBox("Jingles limit reached", "You can't add more jingles", gui::kMessageOk | gui::kIconWarning);
    return;
  }
  NewRecordMode = true;
  ClearJingleForm();
  SelectFormJingleRow();
  gui::SetActiveGadget(kFileField);
  for (int g : {kSaveButton, kScaleTrackBar, kAddJingleButton, kDeleteJingleButton, kZoomToSelectionButton,
                kZoomOutButton, kZoomFullButton, kPlayButton, kMarkerCombo, kAddMarkerButton, kDeleteMarkerButton,
                kZoomInButton})
    gui::DisableGadget(g, true);
  WaveView.viewIsFull = 1;
  WaveView.zoomInDisabled = 1;
}

void DeleteJingle(int) {
  // The jingle deleted is the one the form holds, whose row the list shows.
  const int64_t row = FormJingleRow();
  if (row < 0) return;
  // The row leaves the list only once it has left the table; it is matched
  // by the value its id holds, also a real one another program stored.
  if (!editor::DeleteRecordRow(JinglesDb(), "DELETE FROM jingles WHERE id=?1", FormJingleId)) return;
  // The form keeps the deleted jingle's values, which no row stands for now:
  // no save can write them into another jingle, and its preview ends with it.
  FormJingleId.clear();
  if (IsPreviewing()) StopPreview();
  RecordCount -= 1;
  ShowRecordCount();
  if (RecordCount == 0) {
    NewRecordMode = true;
    for (int g : {kAddJingleButton, kDeleteJingleButton, kSaveButton}) gui::DisableGadget(g, true);
    ClearJingleForm();
  }
  gui::RemoveGadgetItem(kJingleList, static_cast<int>(row));
  gui::SetGadgetState(kJingleList, -1);
  ShowJingle();
}

void ChooseJingleFile(int) {
  const std::string field = FormPath(kFileField);
  AudioFileChoice choice;
  choice.root = PathConfig.JinglesPath;
  choice.rootName = "jingles";
  choice.fileField = field;
  const std::string settings = JinglesProgramFolder + ToBackslashes("data/settings.txt");
  choice.settingsPath = settings;
  choice.settingsGroup = kSettingsGroupJingles;
  choice.askReplace = !NewRecordMode;
  const std::string chosen = ChooseCheckedAudioFile(choice);
  if (chosen.empty()) return;
  ShowFormPath(kFileField, chosen);
  ResetTimeLabels();
  gui::SetGadgetText(kMarkerCombo, kContinueMarker);
  gui::SetGadgetText(kContinueField, "");
  LoadWaveform();
}

}  // namespace jingles
