#include "collection/record_list.h"

#include <algorithm>
#include <cassert>

#include "collection/collection_window.h"
#include "common/number_text.h"
#include "common/sql_text.h"
#include "platform/gui/text_case.h"

namespace collection {

namespace {

std::shared_ptr<RecordListSource>& Source() {
  static auto source = std::make_shared<RecordListSource>();
  return source;
}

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
  if (row < 0 || row >= RowCount() || column < 0 || column >= 9) return {};
  return rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

std::vector<RecordRow>& RecordRows() { return Source()->rows; }

void BindRecordList() { gui::BindListSource(kRecordList, Source()); }

void RecordListChanged() { gui::ListSourceChanged(kRecordList); }

std::string BpmCell(double bpm) {
  std::string text = FormatFixed(bpm, 2);
  if (text.size() < 6) text.insert(0, 6 - text.size(), '0');
  return text.substr(0, 6);
}

std::string ArtistCell(std::string_view artist, std::string_view title, std::string_view file) {
  if (TrimBlanks(artist).empty() && TrimBlanks(title).empty()) return FileNamePart(file);
  return std::string(artist);
}

// The text cells show what the user entered: the stored backslash sequences
// are undone, as the form does, so a list cell reads the same after a save as
// after the next start.
RecordRow StartupRow(const os::SqliteStatement& st) {
  auto text = [&st](int i) { return UnescapeSqlText(st.ColumnText(i)); };
  const std::string artist = text(1), title = text(2);
  return {st.ColumnText(0),
          ArtistCell(artist, title, text(9)),
          title,
          text(3),
          text(4),
          text(5),
          std::to_string(ParseInteger(st.ColumnText(6))),
          text(7),
          BpmCell(st.ColumnDouble(8))};
}

RecordRow SortedRow(const os::SqliteStatement& st) {
  RecordRow row = StartupRow(st);
  const std::string year = st.ColumnText(6);
  row[6] = ParseInteger(year) > 1950 ? year : std::string();
  return row;
}

std::optional<std::vector<RecordRow>> LoadRecordRows(const os::SqliteDb& db, std::string_view column,
                                                     RecordRow (*form)(const os::SqliteStatement&)) {
  std::vector<RecordRow> rows;
  os::SqliteStatement st;
  if (!st.Prepare(db, std::string(kListColumnsSql) + std::string(column))) return std::nullopt;
  for (;;) {
    switch (st.Step()) {
      case os::StepResult::kRow: rows.push_back(form(st)); break;
      case os::StepResult::kDone: return rows;
      case os::StepResult::kError: return std::nullopt;
    }
  }
}

std::string LowerText(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
  }
  return gui::LowerCaseText(text);
}

int64_t FindRow(const std::vector<RecordRow>& rows, int64_t start, std::string_view needle) {
  assert(!needle.empty());
  const auto count = static_cast<int64_t>(rows.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t r = start; r < count; ++r) {
      for (const std::string& cell : rows[static_cast<size_t>(r)]) {
        if (ContainsLowered(cell, needle)) return r;
      }
    }
    start = 0;
  }
  return -1;
}

}  // namespace collection
