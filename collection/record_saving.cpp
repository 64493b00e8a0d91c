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
#include "platform/gui/gui.h"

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
          Q(StripRootPath(PathConfig.MusicPath, Text(kFileField))),
          Q(StripRootPath(PathConfig.SleevesPath, Text(kSleeveField))),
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

// ListCells: cells 1 to 8 of the saved record's row; `minYear` is the
// smallest year shown.
RecordRow ListCells(float bpm, int64_t minYear) {
  RecordRow row;
  row[1] = ArtistCell(Text(kArtistField), Text(kTitleField), Text(kFileField));
  row[2] = Text(kTitleField);
  row[3] = Text(kRecordLabelField);
  row[4] = Text(kCatNoField);
  row[5] = Text(kCountryField);
  const std::string year = Text(kYearField);
  row[6] = ParseInteger(year) >= minYear ? year : std::string();
  row[7] = Text(kGenreField);
  row[8] = BpmCell(static_cast<double>(bpm));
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
  if (Text(kFileField).empty()) errors += "- File is empty\r";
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
      ErrorBox("Record could not be inserted");
      return errors;
    }
    RecordRow row = ListCells(bpm, 1950);
    row[0] = std::to_string(EditorDb().LastInsertId());
    FormRecordId = row[0];
    RecordRows().push_back(std::move(row));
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
  if (!id || !Run(UpdateSql(), values, id) || EditorDb().Changes() == 0) {
    ErrorBox("Record could not be updated");
    return errors;
  }
  const int64_t row = FormRecordRow();
  auto& rows = RecordRows();
  if (row >= 0) {
    RecordRow cells = ListCells(bpm, 1951);
    cells[0] = rows[static_cast<size_t>(row)][0];
    rows[static_cast<size_t>(row)] = std::move(cells);
    RecordListChanged();
  }
  SavedSnapshot = RecordSnapshot();
  return errors;
}

}  // namespace collection
