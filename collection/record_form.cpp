/*
 * Loads the record of the selected list row into the form and keeps the list selection in step
 * with the form's record. ShowRecord reads the database row before it touches the form, then
 * clears the form, fills every field and check box, loads the waveform, takes the snapshot and
 * selects the form's row. RecordSnapshot, compared with SavedSnapshot, tells whether the form
 * holds unsaved changes. The functions share NewRecordMode, FormRecordId, LastListRow,
 * RecordLoading, SavedSnapshot and RecordBpm, and SelectFormRecordRow runs last, after the form or
 * the rows change.
 */
#include "collection/record_form.h"

#include <algorithm>

#include "collection/beat_list_text.h"
#include "collection/collection_state.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/record_list.h"
#include "common/app_folder.h"
#include "common/config_file.h"
#include "common/music_columns.h"
#include "common/number_text.h"
#include "common/sql_text.h"
#include "common/stored_song_limits.h"
#include "common/time_text.h"
#include "editor/editor_database.h"
#include "editor/form_path.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"

namespace collection {

namespace {

std::string Text(int gadget) { return gui::GetGadgetText(gadget); }
// Any nonzero gadget state gives "1", so each check box adds exactly one character to the
// snapshot.
std::string State(int gadget) { return gui::GetGadgetState(gadget) != 0 ? "1" : "0"; }

void SetText(int gadget, std::string_view text) { gui::SetGadgetText(gadget, text); }
// Any nonzero stored value checks the box, so a column holding 2 or -1 shows checked and is
// snapshotted as "1".
void SetCheck(int gadget, int64_t value) { gui::SetGadgetState(gadget, value != 0 ? 1 : 0); }

constexpr int kCheckBoxes[] = {kIntroFadeCheck,  kIntroBassCheck,  kIntroMelodyCheck, kIntroVocalCheck,
                               kIntroBeatsCheck, kBreakFadeCheck,  kBreakBassCheck,   kBreakMelodyCheck,
                               kBreakVocalCheck, kBreakBeatsCheck};
constexpr int kHiddenFields[] = {kIntroStartField,    kIntroEndField,       kBreakEndField,      kIntroPrefixField,
                                 kBreakStartField,    kBreakContinueField,  kBreakMuteField,     kIntroLoopEndField,
                                 kBreakLoopEndField,  kIntroLoopStartField, kBreakLoopStartField,
                                 kIntroLoopRepeatField, kBreakLoopRepeatField, kSkipStartField,  kSkipEndField,
                                 kIntroBeatListEditor, kBreakBeatListEditor};
constexpr int kTimeLabels[] = {kCursorTimeLabel,   kSelectionLengthLabel, kViewLengthLabel, kSelectionEndLabel,
                               kViewEndLabel,      kSelectionBeginLabel,  kViewBeginLabel};

// BeatListOfForm: the editor text of a stored beat list, or, for a list of
// more beats than a section has, none and the reason in `refused`: such a
// list was never written by the editor, and every beat of it would be drawn.
std::string BeatListOfForm(std::string_view stored, std::string_view section, std::string& refused) {
  const int64_t beats = StoredBeatCount(stored);
  // Both sections append to the same `refused`, each reason ending in "\r", so one message box can
  // list the intro and break refusals together.
  if (beats <= kMaxStoredBeats) return BeatListToEditor(stored);
  refused += "The " + std::string(section) + " beat list of this record holds " + std::to_string(beats) +
             " beats, more than the " + std::to_string(kMaxStoredBeats) +
             " of a section: it is not loaded, and saving the record stores the section without beats.\r";
  return {};
}

}  // namespace

int64_t FormRecordRow() {
  if (NewRecordMode || FormRecordId.empty()) return -1;
  const auto& rows = RecordRows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string& cell = rows[r]->cells[0];
    // Only the cell's first line is compared: with no line break, find_first_of gives npos and the
    // whole cell is compared. A cell "42\r\nx" matches FormRecordId "42". The search is linear
    // over all rows.
    if (cell.compare(0, cell.find_first_of("\r\n"), FormRecordId) == 0) return static_cast<int64_t>(r);
  }
  return -1;
}

void SelectFormRecordRow() {
  const int64_t row = FormRecordRow();
  // A row of -1 clears the list's selection.
  gui::SetGadgetState(kRecordList, row);
  if (row >= 0) gui::EnsureListRowVisible(kRecordList, static_cast<int>(row));
  // Storing the row here lets OnRecordListChange ignore the change event for this same row.
  LastListRow = row;
}

std::string SelectedRecordId() {
  const int64_t row = gui::GetGadgetState(kRecordList);
  const auto& rows = RecordRows();
  // An out-of-range or absent selection returns the first column's title, which ShowRecord takes
  // to mean that no record is selected.
  if (row < 0 || row >= static_cast<int64_t>(rows.size())) return gui::GetListColumnTitle(kRecordList, 0);
  const std::string& cell = rows[static_cast<size_t>(row)]->cells[0];
  return cell.substr(0, cell.find_first_of("\r\n"));
}

// Fields are appended with no separators, in a fixed order; SavedSnapshot is built by this same
// function, so the two always compare like with like.
std::string RecordSnapshot() {
  std::string s;
  for (int g : {kArtistField, kTitleField, kIntroPrefixField}) s += Text(g);
  s += State(kIntroFadeCheck);
  for (int g : {kIntroStartField, kIntroEndField, kIntroLoopStartField, kIntroLoopEndField, kIntroBeatListEditor})
    s += Text(g);
  for (int g : {kIntroBassCheck, kIntroVocalCheck, kIntroMelodyCheck, kIntroBeatsCheck, kBreakFadeCheck}) s += State(g);
  for (int g : {kBreakStartField, kBreakEndField, kBreakLoopStartField, kBreakLoopEndField, kBreakBeatListEditor})
    s += Text(g);
  for (int g : {kBreakBassCheck, kBreakVocalCheck, kBreakMelodyCheck, kBreakBeatsCheck}) s += State(g);
  s += Text(kGenreField);
  // The file and sleeve fields go in through FormPath rather than their raw gadget text.
  s += FormPath(kFileField);
  s += FormPath(kSleeveField);
  for (int g : {kYearField, kRecordLabelField, kCatNoField, kCountryField, kBreakMuteField, kBreakContinueField,
                kSkipStartField, kSkipEndField})
    s += Text(g);
  return s;
}

bool FormIsUnsaved() { return RecordSnapshot() != SavedSnapshot; }

bool AskUnsaved(std::string_view text) {
  return gui::MessageBox("Record data unsaved", text, gui::kMessageYesNo | gui::kIconWarning) == gui::kResultYes;
}

void ShowSleevePicture(std::string_view path) {
  // An empty path, a path that is not a file, or a picture that fails to load (LoadImage returning
  // 0) all end in the default sleeve.
  if (!path.empty() && os::IsFile(path)) {
    const std::int64_t loaded = gui::LoadImage(gui::kAny, path);
    if (loaded != 0) {
      const int image = static_cast<int>(loaded);
      gui::ResizeImage(image, kSleeveSize, kSleeveSize);
      gui::SetGadgetImage(kSleeveImage, gui::ImageHandle(image));
      // The control shows a copy: the loaded picture is not needed any more.
      gui::FreeImage(image);
      return;
    }
  }
  gui::SetGadgetImage(kSleeveImage, gui::ImageHandle(DefaultSleeve));
}

void ClearRecordForm() {
  SetText(kBpmField, "");
  for (int g : kTimeLabels) SetText(g, FormatTime(0));
  SetText(kMarkerKindCombo, "Intro begin");
  for (int g : {kArtistField, kTitleField, kGenreField, kFileField, kSleeveField, kYearField, kRecordLabelField,
                kCatNoField, kCountryField})
    SetText(g, "");
  for (int g : kHiddenFields) SetText(g, "");
  for (int g : kCheckBoxes) SetCheck(g, 0);
  // The sleeve control is set only when it exists as a gadget.
  if (gui::IsGadget(kSleeveImage)) gui::SetGadgetImage(kSleeveImage, gui::ImageHandle(DefaultSleeve));
  // The file of the record shown before goes with it: no preview of it goes on, and
  // nothing of it can be drawn, played or marked again.
  UnloadWaveform();
  RefreshMarkerControls();
}

bool ShowRecord() {
  const std::string id = SelectedRecordId();
  // RecordLoading stays true for the whole load, and every return path sets it back to false.
  RecordLoading = true;
  // "ID" is the title SelectedRecordId returns when no row is selected.
  if (id == "ID") {
    // Nothing to load: the form keeps its record, and the list shows it.
    SelectFormRecordRow();
    RecordLoading = false;
    return true;
  }

  // The row is read before the form changes. A record deleted meanwhile
  // shows empty values; one that cannot be read changes nothing.
  os::SqliteStatement st;
  // The read comes before ClearRecordForm, so a failure returns with the form, its snapshot and
  // NewRecordMode unchanged.
  if (!editor::ReadRecord(EditorDb(), "SELECT * FROM music WHERE id=?1 LIMIT 1", id, st)) {
    SelectFormRecordRow();
    RecordLoading = false;
    return false;
  }

  ClearRecordForm();
  // A running preview is stopped, detected by the play button's "Stop" caption.
  if (gui::GetGadgetText(kPlayButton) == "Stop") StopPreview();
  // Passing false enables Find, Add, Delete and the Order combo, which other states may have
  // disabled.
  for (int g : {kFindButton, kAddRecordButton, kDeleteRecordButton, kOrderCombo}) gui::DisableGadget(g, false);
  NewRecordMode = false;
  FormRecordId = id;

  // `col` gives the stored text as it is and is used for times and numbers; `text` undoes the
  // stored backslash sequences for texts the user typed.
  auto col = [&st](MusicColumn i) { return st.ColumnText(i); };
  auto text = [&st](MusicColumn i) { return UnescapeSqlText(st.ColumnText(i)); };

  RecordBpm = static_cast<float>(st.ColumnDouble(kMusicBpm));
  SetText(kBpmField, FormatFixed(RecordBpm, 2));
  SetText(kIntroPrefixField, PadTime(col(kMusicIntroPrefix), false));
  SetText(kIntroStartField, PadTime(col(kMusicIntroStart), true));
  SetText(kIntroEndField, PadTime(col(kMusicIntroEnd), true));
  SetText(kBreakStartField, PadTime(col(kMusicBreakStart), true));
  SetText(kBreakEndField, PadTime(col(kMusicBreakEnd), true));
  SetCheck(kIntroFadeCheck, st.ColumnInt64(kMusicIntroFade));
  SetCheck(kIntroBassCheck, st.ColumnInt64(kMusicIntroBass));
  SetCheck(kIntroVocalCheck, st.ColumnInt64(kMusicIntroVocal));
  SetCheck(kIntroMelodyCheck, st.ColumnInt64(kMusicIntroMelody));
  SetCheck(kIntroBeatsCheck, st.ColumnInt64(kMusicIntroBeats));
  SetCheck(kBreakFadeCheck, st.ColumnInt64(kMusicBreakFade));
  SetCheck(kBreakBassCheck, st.ColumnInt64(kMusicBreakBass));
  SetCheck(kBreakVocalCheck, st.ColumnInt64(kMusicBreakVocal));
  SetCheck(kBreakMelodyCheck, st.ColumnInt64(kMusicBreakMelody));
  SetCheck(kBreakBeatsCheck, st.ColumnInt64(kMusicBreakBeats));
  std::string refused;
  SetText(kIntroBeatListEditor, BeatListOfForm(col(kMusicIntroBeatList), "intro", refused));
  SetText(kBreakBeatListEditor, BeatListOfForm(col(kMusicBreakBeatList), "break", refused));
  SetText(kGenreField, text(kMusicGenre));
  const std::string file = text(kMusicFileName);
  const std::string filePath = ToBackslashes(PathConfig.MusicPath + file);
  ShowFormPath(kFileField, filePath);
  const std::string artist = text(kMusicArtist), title = text(kMusicTitle);
  // The artist field stays empty when the stored artist equals the file's name part and there is
  // no title, which is the same case in which ArtistCell shows the file name.
  SetText(kArtistField, (artist == FileNamePart(file) && title.empty()) ? std::string() : artist);
  SetText(kTitleField, title);
  const std::string sleeve = text(kMusicSleeve);
  const std::string sleevePath = sleeve.empty() ? std::string() : ToBackslashes(PathConfig.SleevesPath + sleeve);
  ShowFormPath(kSleeveField, sleevePath);
  SetText(kYearField, col(kMusicYear));
  SetText(kRecordLabelField, text(kMusicLabel));
  SetText(kCatNoField, text(kMusicCatNo));
  SetText(kCountryField, text(kMusicCountry));
  SetText(kBreakMuteField, col(kMusicBreakMute));
  SetText(kBreakContinueField, col(kMusicBreakContinue));
  SetText(kIntroLoopStartField, col(kMusicIntroLoopStart));
  SetText(kIntroLoopEndField, col(kMusicIntroLoopEnd));
  SetText(kBreakLoopStartField, col(kMusicBreakLoopStart));
  SetText(kBreakLoopEndField, col(kMusicBreakLoopEnd));
  SetText(kSkipStartField, col(kMusicSkipStart));
  SetText(kSkipEndField, col(kMusicSkipEnd));
  // A stored repeat of 0 or below shows as "1", so both repeat fields always hold at least 1.
  SetText(kIntroLoopRepeatField, std::to_string(std::max<int64_t>(1, st.ColumnInt64(kMusicIntroLoopRepeat))));
  SetText(kBreakLoopRepeatField, std::to_string(std::max<int64_t>(1, st.ColumnInt64(kMusicBreakLoopRepeat))));
  // The statement is finished before the picture, the waveform and the snapshot work begin.
  st.Finish();

  ShowSleevePicture(sleevePath);
  // These controls are disabled before LoadWaveform runs for the new file.
  for (int g : {kMarkerKindCombo, kDeleteMarkerButton, kAddMarkerButton, kPlayButton, kSaveButton,
                kTestTransitionsButton})
    gui::DisableGadget(g, true);
  LoadWaveform(filePath);
  // The snapshot is taken only after every field is filled, so a record that has just loaded does
  // not count as unsaved.
  SavedSnapshot = RecordSnapshot();
  SelectFormRecordRow();
  RecordLoading = false;
  // The refusal box comes after the row is selected and loading has ended, so the form is complete
  // while it is shown.
  if (!refused.empty()) gui::MessageBox("Beat list refused", refused, gui::kMessageOk | gui::kIconWarning);
  return true;
}

}  // namespace collection
