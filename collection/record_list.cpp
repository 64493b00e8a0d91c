#include "collection/record_list.h"

#include <algorithm>
#include <cassert>

#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "common/number_text.h"
#include "common/sql_text.h"
#include "common/stored_song_limits.h"
#include "editor/editor_database.h"
#include "platform/gui/text_case.h"

namespace collection {

namespace {

std::shared_ptr<RecordListSource>& Source() { return Collection.recordList; }

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ContainsAsciiFolded: whether `cell`, with its ASCII letters in lower case,
// contains `needle` (not empty); other bytes compare as they are.
bool ContainsAsciiFolded(std::string_view cell, std::string_view needle) {
  if (needle.size() > cell.size()) return false;
  const char first = needle.front();
  const char firstUpper = (first >= 'a' && first <= 'z') ? static_cast<char>(first - 'a' + 'A') : first;
  const size_t last = cell.size() - needle.size();
  for (size_t i = 0; i <= last; ++i) {
    if (cell[i] != first && cell[i] != firstUpper) continue;
    size_t k = 1;
    while (k < needle.size() && AsciiLower(cell[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

// ContainsLowered: whether `cell` in lower case contains `needle` (lowered,
// not empty). ASCII letters are folded on the fly, without a lowered copy;
// only a cell with other characters, where that finds nothing, is lowered
// whole.
bool ContainsLowered(std::string_view cell, std::string_view needle) {
  if (ContainsAsciiFolded(cell, needle)) return true;
  return !IsAscii(cell) && LowerText(cell).find(needle) != std::string::npos;
}

}  // namespace

std::string RecordListSource::Cell(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= kListColumns) return {};
  return rows[static_cast<size_t>(row)]->cells[static_cast<size_t>(column)];
}

RecordRowList& RecordRows() { return Source()->rows; }

void BindRecordList() { gui::BindListSource(kRecordList, Source()); }

void RecordListChanged() { gui::ListSourceChanged(kRecordList); }

std::string BpmCell(double bpm) {
  std::string text = FormatFixed(bpm, 2);
  if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
  return text.substr(0, 6);
}

std::string ArtistCell(std::string_view artist, std::string_view title, std::string_view file) {
  if (TrimBlanks(artist).empty() && TrimBlanks(title).empty()) return CutSongText(FileNamePart(file));
  return CutSongText(artist);
}

// The text cells show what the user entered: the stored backslash sequences
// are undone, as the form does, so a list cell reads the same after a save as
// after the next start.
RecordRow StartupRow(const os::SqliteStatement& st) {
  RecordRow row;
  // The storage classes first: reading a value as text may convert it.
  for (int c = 0; c < kListColumns; ++c) row.stored[static_cast<size_t>(c)].type = st.ColumnStorageOf(c);
  auto text = [&st](int i) { return UnescapeSqlText(st.ColumnText(i)); };
  const std::string artist = text(kArtistColumn), title = text(kTitleColumn);
  row.cells = {editor::RecordIdText(st, kIdColumn),
               ArtistCell(artist, title, text(kListFileNameColumn)),
               CutSongText(title),
               CutSongText(text(kLabelColumn)),
               CutSongText(text(kCatNoColumn)),
               CutSongText(text(kCountryColumn)),
               std::to_string(ParseInteger(st.ColumnText(kYearColumn))),
               CutSongText(text(kGenreColumn)),
               BpmCell(st.ColumnDouble(kBpmColumn))};
  for (int c = 0; c < kListColumns; ++c) {
    ListValue& value = row.stored[static_cast<size_t>(c)];
    if (value.type == os::ColumnStorage::kInteger) value.integer = st.ColumnInt64(c);
    if (value.type == os::ColumnStorage::kReal) value.real = st.ColumnDouble(c);
    // The stored bytes of a text or blob, unless the cell shows them as they
    // are; the year cell changes its form after a sort, which shows the
    // stored text of a year (of a real one too), so a year keeps them.
    const bool bytes = value.type == os::ColumnStorage::kText || value.type == os::ColumnStorage::kBlob;
    if (!bytes && !(c == kYearColumn && value.type == os::ColumnStorage::kReal)) continue;
    std::string stored = st.ColumnText(c);
    if (c != kYearColumn && stored == row.cells[static_cast<size_t>(c)]) continue;
    value.text = static_cast<int8_t>(row.texts.size());
    row.texts.push_back(std::move(stored));
  }
  return row;
}

std::string SortedYearCell(const RecordRow& row) {
  const ListValue& year = row.stored[kYearColumn];
  // An integer's digits read back as itself: the common case needs no parse.
  if (year.type == os::ColumnStorage::kInteger) return year.integer > 1950 ? std::to_string(year.integer) : std::string();
  if (year.text < 0) return {};
  const std::string& text = row.texts[static_cast<size_t>(year.text)];
  return ParseInteger(text) > 1950 ? CutSongText(text) : std::string();
}

void ShowSortedYearCell(RecordRow& row) {
  if (row.sortedYearCell) return;
  row.sortedYearCell = true;
  // The start-up form of an integer year above 1950 is the same text: most
  // rows need no new cell, so a collection's first sort writes few.
  const ListValue& year = row.stored[kYearColumn];
  if (year.type == os::ColumnStorage::kInteger && year.integer > 1950) return;
  row.cells[kYearColumn] = SortedYearCell(row);
}

namespace {

std::optional<RecordRowList> QueryRows(os::SqliteStatement& st) {
  RecordRowList rows;
  for (;;) {
    switch (st.Step()) {
      case os::StepResult::kRow: rows.push_back(std::make_unique<RecordRow>(StartupRow(st))); break;
      case os::StepResult::kDone: return rows;
      case os::StepResult::kError: return std::nullopt;
    }
  }
}

}  // namespace

std::optional<RecordRowList> LoadRecordRows(const os::SqliteDb& db, std::string_view column) {
  os::SqliteStatement st;
  if (!st.Prepare(db, std::string(kListColumnsSql) + "ORDER BY " + std::string(column))) return std::nullopt;
  return QueryRows(st);
}

std::optional<RecordRow> ReadRecordRow(const os::SqliteDb& db, std::string_view id) {
  os::SqliteStatement st;
  if (!st.Prepare(db, std::string(kListColumnsSql) + "WHERE id=?1") || !editor::BindRecordId(st, 1, id))
    return std::nullopt;
  auto rows = QueryRows(st);
  if (!rows || rows->size() != 1) return std::nullopt;
  return std::move(*rows->front());
}

std::string LowerText(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
  }
  return gui::LowerCaseText(text);
}

int64_t FindRow(const RecordRowList& rows, int64_t start, std::string_view needle) {
  assert(!needle.empty());
  const auto count = static_cast<int64_t>(rows.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t r = start; r < count; ++r) {
      for (const std::string& cell : rows[static_cast<size_t>(r)]->cells) {
        if (ContainsLowered(cell, needle)) return r;
      }
    }
    start = 0;
  }
  return -1;
}

}  // namespace collection
