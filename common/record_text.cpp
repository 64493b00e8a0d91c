/*
 * Text helpers for the editors' lists and forms. They trim blanks, take a path's bare file name,
 * parse record ids strictly and pad stored marker times, each working only from its arguments.
 */
#include "common/record_text.h"

#include <algorithm>
#include <charconv>

#include "common/number_text.h"

std::string_view TrimBlanksView(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string TrimBlanks(std::string_view text) { return std::string(TrimBlanksView(text)); }

std::string FileNamePart(std::string_view path) {
  const size_t slash = path.find_last_of("\\/");
  // With no separator the whole path is the name; "C:\Music\a.b.mp3" gives "a.b", because only the
  // last dot is cut.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

std::optional<int64_t> RecordIdValue(std::string_view id) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
  // Rejects empty text, values beyond 64 bits and trailing characters such as "12a".
  if (error != std::errc() || end != id.data() + id.size()) return std::nullopt;
  // Only the text SQLite writes for that integer: no sign, zero or blank that
  // would make two texts name one record.
  if (std::to_string(value) != id) return std::nullopt;
  return value;
}

std::string PadTime(std::string_view stored, bool padEmpty) {
  std::string t(stored);
  std::replace(t.begin(), t.end(), ':', '.');
  if (t.empty() && !padEmpty) return t;
  // For example "1:05.25" becomes "1.05.25", then "001.05.25"; a longer text keeps its first nine
  // characters.
  if (t.size() < 9) t.insert(0, 9 - t.size(), '0');
  return t.substr(0, 9);
}
