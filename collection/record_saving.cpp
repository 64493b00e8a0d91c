#include "collection/record_saving.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string_view>

#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/record_form.h"
#include "collection/record_list.h"
#include "common/config_file.h"
#include "common/music_columns.h"
#include "common/number_text.h"
#include "common/sql_text.h"
#include "common/stored_song_limits.h"
#include "editor/editor_database.h"
#include "editor/form_path.h"
#include "platform/gui/gui.h"

namespace collection {

namespace {

std::string Text(int gadget) { return gui::GetGadgetText(gadget); }

// The stored form of a text value: trimmed, then the backslash step (the
// quote doubling of a statement text is not needed for a bound value).
std::string Stored(std::string_view text) { return EscapeSqlText(TrimBlanks(text)); }

constexpr int kValueCount = static_cast<int>(std::size(kMusicSavedColumns));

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

// FormValue: what the form stores in `column` (the id is the table's own).
Value FormValue(MusicColumn column, float bpm) {
  switch (column) {
    case kMusicArtist: return Q(Text(kArtistField));
    case kMusicTitle: return Q(Text(kTitleField));
    case kMusicBpm: return B(bpm);
    case kMusicIntroPrefix: return Q(Text(kIntroPrefixField));
    case kMusicIntroFade: return F(kIntroFadeCheck);
    case kMusicIntroStart: return Q(Text(kIntroStartField));
    case kMusicIntroEnd: return Q(Text(kIntroEndField));
    case kMusicIntroBeatList: return Q(Text(kIntroBeatListEditor));
    case kMusicIntroBass: return F(kIntroBassCheck);
    case kMusicIntroVocal: return F(kIntroVocalCheck);
    case kMusicIntroMelody: return F(kIntroMelodyCheck);
    case kMusicIntroBeats: return F(kIntroBeatsCheck);
    case kMusicBreakFade: return F(kBreakFadeCheck);
    case kMusicBreakStart: return Q(Text(kBreakStartField));
    case kMusicBreakEnd: return Q(Text(kBreakEndField));
    case kMusicBreakBeatList: return Q(Text(kBreakBeatListEditor));
    case kMusicBreakBass: return F(kBreakBassCheck);
    case kMusicBreakVocal: return F(kBreakVocalCheck);
    case kMusicBreakMelody: return F(kBreakMelodyCheck);
    case kMusicBreakBeats: return F(kBreakBeatsCheck);
    case kMusicGenre: return Q(Text(kGenreField));
    case kMusicFileName: return Q(StripRootPath(PathConfig.MusicPath, FormPath(kFileField)));
    case kMusicSleeve: return Q(StripRootPath(PathConfig.SleevesPath, FormPath(kSleeveField)));
    case kMusicYear: return I(kYearField);
    case kMusicLabel: return Q(Text(kRecordLabelField));
    case kMusicCatNo: return Q(Text(kCatNoField));
    case kMusicCountry: return Q(Text(kCountryField));
    case kMusicBreakMute: return Q(Text(kBreakMuteField));
    case kMusicBreakContinue: return Q(Text(kBreakContinueField));
    case kMusicIntroLoopStart: return Q(Text(kIntroLoopStartField));
    case kMusicIntroLoopEnd: return Q(Text(kIntroLoopEndField));
    case kMusicBreakLoopStart: return Q(Text(kBreakLoopStartField));
    case kMusicBreakLoopEnd: return Q(Text(kBreakLoopEndField));
    case kMusicIntroLoopRepeat: return I(kIntroLoopRepeatField);
    case kMusicBreakLoopRepeat: return I(kBreakLoopRepeatField);
    case kMusicSkipStart: return Q(Text(kSkipStartField));
    case kMusicSkipEnd: return Q(Text(kSkipEndField));
    case kMusicId: break;
  }
  assert(false && "the id is never saved from the form");
  return {};
}

// FormValues: the values of the saved columns, in the statements' order.
std::vector<Value> FormValues(float bpm) {
  std::vector<Value> values;
  values.reserve(kMusicSavedColumns.size());
  for (MusicColumn column : kMusicSavedColumns) values.push_back(FormValue(column, bpm));
  return values;
}

std::string InsertSql() {
  std::string marks;
  for (int i = 0; i < kValueCount; ++i) marks += (i ? ", ?" : "?") + std::to_string(i + 1);
  return "INSERT INTO music (" + MusicSavedColumnList() + ") VALUES (" + marks + ")";
}

std::string UpdateSql() {
  std::string sets;
  for (int i = 0; i < kValueCount; ++i) {
    sets += (i ? ", " : "") + std::string(MusicStatementName(kMusicSavedColumns[static_cast<size_t>(i)])) + "=?" +
            std::to_string(i + 1);
  }
  return "UPDATE music SET " + sets + " WHERE id=?" + std::to_string(kValueCount + 1);
}

// Run: prepares `sql`, binds the values (and after them the id the list
// shows, matched by the value it holds) and runs it.
bool Run(const std::string& sql, const std::vector<Value>& values, std::optional<std::string_view> id) {
  os::SqliteStatement st;
  if (!st.Prepare(EditorDb(), sql)) return false;
  int index = 1;
  for (const Value& v : values) {
    if (v.form == Value::Form::kText) st.BindText(index++, v.text);
    else st.BindInt64(index++, v.number);
  }
  if (id && !editor::BindRecordId(st, index, *id)) return false;
  return st.Step() == os::StepResult::kDone;
}

// ListCells: the cells of the saved record's row `id`; `minYear` is the
// smallest year shown.
RecordCells ListCells(std::string_view id, float bpm, int64_t minYear) {
  RecordCells cells;
  cells[kIdColumn] = std::string(id);
  cells[kArtistColumn] = ArtistCell(Text(kArtistField), Text(kTitleField), FormPath(kFileField));
  cells[kTitleColumn] = CutSongText(Text(kTitleField));
  cells[kLabelColumn] = CutSongText(Text(kRecordLabelField));
  cells[kCatNoColumn] = CutSongText(Text(kCatNoField));
  cells[kCountryColumn] = CutSongText(Text(kCountryField));
  const std::string year = Text(kYearField);
  cells[kYearColumn] = ParseInteger(year) >= minYear ? CutSongText(year) : std::string();
  cells[kGenreColumn] = CutSongText(Text(kGenreField));
  cells[kBpmColumn] = BpmCell(static_cast<double>(bpm));
  return cells;
}

// SavedRow: the list row of the record `id` just saved: its cells from the
// form, and the values a sort orders it by as the table now holds them.
RecordRow SavedRow(std::string_view id, float bpm, int64_t minYear) {
  const RecordCells cells = ListCells(id, bpm, minYear);
  RecordRow row;
  if (std::optional<RecordRow> stored = ReadRecordRow(EditorDb(), id)) {
    row = std::move(*stored);
  } else {  // read back failed: order by the cells as texts
    for (int c = 1; c < kListColumns; ++c) row.stored[static_cast<size_t>(c)].type = os::ColumnStorage::kText;
    row.stored[kYearColumn].text = 0;
    row.texts = {cells[kYearColumn]};
  }
  // The id as the table holds it (read back with the row), or as the list
  // names it.
  if (const std::optional<int64_t> value = RecordIdValue(id))
    row.stored[kIdColumn] = {os::ColumnStorage::kInteger, -1, *value, 0};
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
      ErrorBox(editor::InsertFailureText(EditorDb(), "music", "Record could not be inserted"));
      return errors;
    }
    const int64_t id = EditorDb().LastInsertId();
    FormRecordId = std::to_string(id);
    RecordRows().push_back(std::make_unique<RecordRow>(SavedRow(FormRecordId, bpm, 1950)));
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
  if (FormRecordId.empty()) {
    ErrorBox("Record could not be updated");
    return errors;
  }
  if (!Run(UpdateSql(), values, FormRecordId) || EditorDb().Changes() == 0) {
    ErrorBox(editor::FailureText(EditorDb(), "Record could not be updated"));
    return errors;
  }
  const int64_t row = FormRecordRow();
  auto& rows = RecordRows();
  if (row >= 0) {
    *rows[static_cast<size_t>(row)] = SavedRow(FormRecordId, bpm, 1951);
    RecordListChanged();
  }
  SavedSnapshot = RecordSnapshot();
  return errors;
}

}  // namespace collection
