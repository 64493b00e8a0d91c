#include "collection/record_saving.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "collection/collection_state.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/record_form.h"
#include "collection/record_list.h"
#include "collection/song_markers.h"
#include "common/config_file.h"
#include "common/number_text.h"
#include "common/sql_text.h"
#include "common/stored_song_limits.h"
#include "platform/gui/gui.h"
#include "waveview/editor_database.h"
#include "waveview/form_path.h"

namespace collection {

namespace {

std::string Text(int gadget) { return gui::GetGadgetText(gadget); }

// The stored form of a text value: trimmed, then the backslash step (the
// quote doubling of a statement text is not needed for a bound value).
std::string Stored(std::string_view text) { return EscapeSqlText(TrimBlanks(text)); }

// The columns in the order the statements name them; the values follow the
// same order.
constexpr std::string_view kColumns[] = {
    "artist",         "title",          "bpm",          "introprefix",   "introfade",      "introstart",
    "introend",       "introbeatlist",  "introbeats",   "introbass",     "introvocal",     "intromelody",
    "breakfade",      "breakstart",     "breakend",     "breakbeatlist", "breakbeats",     "breakbass",
    "breakvocal",     "breakmelody",    "genre",        "filename",      "sleeve",         "`year`",
    "label",          "catno",          "country",      "breakmute",     "breakcontinue",  "introloopstart",
    "introloopend",   "breakloopstart", "breakloopend", "introlooprepeat", "breaklooprepeat", "skipstart",
    "skipend"};
constexpr int kValueCount = static_cast<int>(std::size(kColumns));

struct Value {
  enum class Form { kText, kNumber } form;
  std::string text;
  int64_t number = 0;
};

Value Q(std::string_view text) { return {Value::Form::kText, Stored(text), 0}; }
Value F(int gadget) { return {Value::Form::kNumber, {}, gui::GetGadgetState(gadget) != 0 ? 1 : 0}; }
Value I(int gadget) { return {Value::Form::kNumber, {}, ParseInteger(Text(gadget))}; }
// The BPM as its number text: the column's numeric affinity stores it as the
// same integer or real value that the text written into a statement gives.
Value B(float bpm) { return {Value::Form::kText, FormatNumber(static_cast<double>(bpm)), 0}; }

std::vector<Value> FormValues(float bpm) {
  return {Q(Text(kArtistField)),       Q(Text(kTitleField)),          B(bpm),
          Q(Text(kIntroPrefixField)),  F(kIntroFadeCheck),            Q(Text(kIntroStartField)),
          Q(Text(kIntroEndField)),     Q(Text(kIntroBeatListEditor)), F(kIntroBeatsCheck),
          F(kIntroBassCheck),          F(kIntroVocalCheck),           F(kIntroMelodyCheck),
          F(kBreakFadeCheck),          Q(Text(kBreakStartField)),     Q(Text(kBreakEndField)),
          Q(Text(kBreakBeatListEditor)), F(kBreakBeatsCheck),         F(kBreakBassCheck),
          F(kBreakVocalCheck),         F(kBreakMelodyCheck),          Q(Text(kGenreField)),
          Q(StripRootPath(PathConfig.MusicPath, FormPath(kFileField))),
          Q(StripRootPath(PathConfig.SleevesPath, FormPath(kSleeveField))),
          I(kYearField),               Q(Text(kRecordLabelField)),    Q(Text(kCatNoField)),
          Q(Text(kCountryField)),      Q(Text(kBreakMuteField)),      Q(Text(kBreakContinueField)),
          Q(Text(kIntroLoopStartField)), Q(Text(kIntroLoopEndField)), Q(Text(kBreakLoopStartField)),
          Q(Text(kBreakLoopEndField)), I(kIntroLoopRepeatField),      I(kBreakLoopRepeatField),
          Q(Text(kSkipStartField)),    Q(Text(kSkipEndField))};
}

std::string InsertSql() {
  std::string names, marks;
  for (int i = 0; i < kValueCount; ++i) {
    names += (i ? ", " : "") + std::string(kColumns[i]);
    marks += (i ? ", ?" : "?") + std::to_string(i + 1);
  }
  return "INSERT INTO music (" + names + ") VALUES (" + marks + ")";
}

std::string UpdateSql() {
  std::string sets;
  for (int i = 0; i < kValueCount; ++i) sets += (i ? ", " : "") + std::string(kColumns[i]) + "=?" + std::to_string(i + 1);
  return "UPDATE music SET " + sets + " WHERE id=?" + std::to_string(kValueCount + 1);
}

// Run: prepares `sql`, binds the values (and the id after them) and runs it.
bool Run(const std::string& sql, const std::vector<Value>& values, std::optional<int64_t> id) {
  os::SqliteStatement st;
  if (!st.Prepare(EditorDb(), sql)) return false;
  int index = 1;
  for (const Value& v : values) {
    if (v.form == Value::Form::kText) st.BindText(index++, v.text);
    else st.BindInt64(index++, v.number);
  }
  if (id) st.BindInt64(index, *id);
  return st.Step() == os::StepResult::kDone;
}

// ListCells: the cells of the saved record's row `id`; `minYear` is the
// smallest year shown.
RecordCells ListCells(int64_t id, float bpm, int64_t minYear) {
  RecordCells cells;
  cells[0] = std::to_string(id);
  cells[1] = ArtistCell(Text(kArtistField), Text(kTitleField), FormPath(kFileField));
  cells[2] = CutSongText(Text(kTitleField));
  cells[3] = CutSongText(Text(kRecordLabelField));
  cells[4] = CutSongText(Text(kCatNoField));
  cells[5] = CutSongText(Text(kCountryField));
  const std::string year = Text(kYearField);
  cells[6] = ParseInteger(year) >= minYear ? CutSongText(year) : std::string();
  cells[7] = CutSongText(Text(kGenreField));
  cells[8] = BpmCell(static_cast<double>(bpm));
  return cells;
}

// SavedRow: the list row of the record `id` just saved: its cells from the
// form, and the values a sort orders it by as the table now holds them.
RecordRow SavedRow(int64_t id, float bpm, int64_t minYear) {
  const RecordCells cells = ListCells(id, bpm, minYear);
  RecordRow row;
  if (std::optional<RecordRow> stored = ReadRecordRow(EditorDb(), id)) {
    row = std::move(*stored);
  } else {  // read back failed: order by the cells as texts
    for (int c = 1; c < kListColumns; ++c) row.stored[static_cast<size_t>(c)].type = os::ColumnStorage::kText;
    row.stored[kYearColumn].text = 0;
    row.texts = {cells[kYearColumn]};
  }
  row.stored[kIdColumn] = {os::ColumnStorage::kInteger, -1, id, 0};
  // The cells hold what the start-up form shows for these values but for the
  // year, whose cell shows the form's text.
  row.cells = cells;
  return row;
}

void ErrorBox(std::string_view text) { gui::MessageBox("Error", text, gui::kMessageOk | gui::kIconError); }

}  // namespace

std::string SaveRecord() {
  std::string errors;
  for (int g : {kIntroPrefixField, kIntroStartField, kIntroEndField, kBreakStartField, kBreakEndField,
                kIntroLoopStartField, kIntroLoopEndField, kBreakLoopStartField, kBreakLoopEndField, kSkipStartField,
                kSkipEndField}) {
    std::string t = Text(g);
    std::replace(t.begin(), t.end(), ':', '.');
    gui::SetGadgetText(g, TrimBlanks(t));
  }
  for (int g : {kArtistField, kTitleField, kRecordLabelField, kCatNoField, kYearField, kGenreField, kCountryField,
                kIntroBeatListEditor, kBreakBeatListEditor})
    gui::SetGadgetText(g, TrimBlanks(Text(g)));
  if (FormPath(kFileField).empty()) errors += "- File is empty\r";
  errors += ValidateMarkers();
  if (!errors.empty()) {
    gui::MessageBox("Warning", "The following error(s) must be corrected:\r\r" + errors,
                    gui::kMessageOk | gui::kIconWarning);
    return errors;
  }

  const float bpm = BpmFromMarkers();
  gui::SetGadgetText(kBpmField, FormatFixed(bpm, 2));
  gui::DisableGadget(kAddRecordButton, false);
  gui::DisableGadget(kDeleteRecordButton, false);
  const std::vector<Value> values = FormValues(bpm);

  if (NewRecordMode) {
    if (!Run(InsertSql(), values, std::nullopt)) {
      ErrorBox(editor::FailureText(EditorDb(), "Record could not be inserted"));
      return errors;
    }
    const int64_t id = EditorDb().LastInsertId();
    FormRecordId = std::to_string(id);
    RecordRows().push_back(std::make_unique<RecordRow>(SavedRow(id, bpm, 1950)));
    RecordListChanged();
    RecordCount += 1;
    NewRecordMode = false;
    gui::SetGadgetText(kRecordCountLabel, std::to_string(RecordCount) + " Records");
    SelectFormRecordRow();
    SavedSnapshot = RecordSnapshot();
    return errors;
  }

  // The form is written back into the record it came from, whatever row is
  // selected. A form without one (its record deleted) reaches no statement
  // and, like a row deleted by another program, fails: the user must not
  // believe the record was saved.
  const std::optional<int64_t> id = RecordIdValue(FormRecordId);
  if (!id) {
    ErrorBox("Record could not be updated");
    return errors;
  }
  if (!Run(UpdateSql(), values, id) || EditorDb().Changes() == 0) {
    ErrorBox(editor::FailureText(EditorDb(), "Record could not be updated"));
    return errors;
  }
  const int64_t row = FormRecordRow();
  auto& rows = RecordRows();
  if (row >= 0) {
    *rows[static_cast<size_t>(row)] = SavedRow(*id, bpm, 1951);
    RecordListChanged();
  }
  SavedSnapshot = RecordSnapshot();
  return errors;
}

}  // namespace collection
