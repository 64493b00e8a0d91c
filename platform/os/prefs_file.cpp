#include "platform/os/prefs_file.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <system_error>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/native_path.h"

namespace os {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct PrefLine {
  enum class Kind { kComment, kGroup, kKey };
  Kind kind;
  std::string text;   // comment text, group name or key
  std::string value;  // key lines only; stored as read (trailing blanks kept)
};

// One open preferences file. Invariant: `lines` holds every non-empty line of
// the file in order, decoded to UTF-8; `group` is the selected group name
// (empty: the keys above the first header).
struct PrefDocument {
  std::string path;
  bool create_only = false;  // put in place only if nothing exists at `path`
  bool dirty = false;        // written to since it was opened
  std::vector<PrefLine> lines;
  std::string group;
};

thread_local std::optional<PrefDocument> t_document;

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Latin-1 bytes to UTF-8: every byte is the code point of the same number.
std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<PrefLine> ParseLines(std::string_view text) {
  std::vector<PrefLine> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n')) ++pos;

    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.empty()) continue;  // blank lines carry nothing and are not kept
    if (line.front() == ';') {
      line.remove_prefix(1);
      if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      lines.push_back({PrefLine::Kind::kComment, std::string(line), {}});
    } else if (line.front() == '[') {
      line.remove_prefix(1);
      lines.push_back({PrefLine::Kind::kGroup, std::string(line.substr(0, line.find(']'))), {}});
    } else {
      const std::size_t eq = line.find('=');
      std::string_view key = TrimTrailingBlanks(line.substr(0, eq));
      std::string_view value;
      if (eq != std::string_view::npos) {
        value = line.substr(eq + 1);
        while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
      }
      lines.push_back({PrefLine::Kind::kKey, std::string(key), std::string(value)});
    }
  }
  return lines;
}

std::string Serialize(const std::vector<PrefLine>& lines) {
  std::string out(kBom);
  out += "\r\n";
  for (const PrefLine& l : lines) {
    switch (l.kind) {
      case PrefLine::Kind::kComment: out += "; " + l.text; break;
      case PrefLine::Kind::kGroup: out += "[" + l.text + "]"; break;
      case PrefLine::Kind::kKey: out += l.text + " = " + l.value; break;
    }
    out += "\r\n";
  }
  return out;
}

// A text with every CR and LF written as a space, so it stays on its line.
std::string OneLine(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

// The line range [begin, end) of the selected group's keys, or nullopt when
// the group has no header. The no-name group runs from the start of the file
// to the first header. A group named twice is the first of its sections.
struct Section {
  std::size_t begin;
  std::size_t end;
};

std::optional<Section> FindSection(const PrefDocument& doc) {
  const auto& lines = doc.lines;
  std::size_t begin = 0;
  if (!doc.group.empty()) {
    std::size_t i = 0;
    while (i < lines.size() && !(lines[i].kind == PrefLine::Kind::kGroup && EqualNoCase(lines[i].text, doc.group))) ++i;
    if (i == lines.size()) return std::nullopt;
    begin = i + 1;
  }
  std::size_t end = begin;
  while (end < lines.size() && lines[end].kind != PrefLine::Kind::kGroup) ++end;
  return Section{begin, end};
}

// The stored value of `key` in the selected group, or nullptr when the file,
// the group or the key is missing.
const std::string* FindValue(std::string_view raw_key) {
  if (!t_document) return nullptr;
  const std::string key = OneLine(raw_key);
  const auto section = FindSection(*t_document);
  if (!section) return nullptr;
  for (std::size_t i = section->begin; i < section->end; ++i) {
    const PrefLine& l = t_document->lines[i];
    if (l.kind == PrefLine::Kind::kKey && EqualNoCase(l.text, key)) return &l.value;
  }
  return nullptr;
}

// True when a file at `path` may not be written: read-only for everybody, or
// not writable by this process. The rewrite replaces the file by a rename,
// which the folder's permissions alone would allow; such a file keeps its
// content, as it would if it were written in place.
bool WriteProtected(std::string_view path) {
  const std::string native = NativePath(path);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return false;  // nothing there to protect
  return (st.st_mode & 0222) == 0 || ::access(native.c_str(), W_OK) != 0;
}

// The C locale, for the floating conversion, created once for the process.
locale_t CLocale() {
  static const locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

bool OpenPreferences(std::string_view path) {
  ClosePreferences();
  auto bytes = ReadWholeFile(path);
  if (!bytes) return false;
  std::string text;
  if (std::string_view(*bytes).starts_with(kBom)) text = bytes->substr(kBom.size());
  else text = Latin1ToUtf8(*bytes);
  PrefDocument doc;
  doc.path = std::string(path);
  doc.lines = ParseLines(text);
  t_document = std::move(doc);
  return true;
}

bool CreatePreferences(std::string_view path) {
  ClosePreferences();
  PrefDocument doc;
  doc.path = std::string(path);
  doc.create_only = true;
  doc.dirty = true;
  t_document = std::move(doc);
  return true;
}

bool ClosePreferences() {
  if (!t_document) return true;
  PrefDocument doc = std::move(*t_document);
  t_document.reset();
  if (!doc.dirty) return true;
  if (!doc.create_only && WriteProtected(doc.path)) return false;
  WriteOptions options;
  options.owner_only = true;
  options.only_if_absent = doc.create_only;
  return WriteFileAtomic(doc.path, Serialize(doc.lines), options);
}

void PreferenceGroup(std::string_view name) {
  if (t_document) t_document->group = OneLine(name);
}

std::int32_t ReadPreferenceLong(std::string_view key, std::int32_t default_value) {
  const std::string* value = FindValue(key);
  if (!value) return default_value;
  std::string_view v = *value;
  while (!v.empty() && (IsBlank(v.front()) || v.front() == '\v' || v.front() == '\f')) v.remove_prefix(1);
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  std::size_t digits = 0;
  while (digits < v.size() && v[digits] >= '0' && v[digits] <= '9') ++digits;
  if (digits == 0) return 0;
  // Negative numbers are read with their sign so that the minimum fits.
  const std::string text = (negative ? "-" : "") + std::string(v.substr(0, digits));
  std::int32_t result = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), result);
  if (r.ec == std::errc::result_out_of_range)
    return negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
  return result;
}

double ReadPreferenceDouble(std::string_view key, double default_value) {
  const std::string* value = FindValue(key);
  if (!value) return default_value;
  std::string_view v = *value;
  while (!v.empty() && (IsBlank(v.front()) || v.front() == '\v' || v.front() == '\f')) v.remove_prefix(1);
  if (StartsWithNoCase(v, "+infinity")) return std::numeric_limits<double>::infinity();
  if (StartsWithNoCase(v, "-infinity")) return -std::numeric_limits<double>::infinity();
  if (StartsWithNoCase(v, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // Only decimal numbers: the C conversion would also take "0x..." and "inf".
  std::size_t n = 0;
  if (n < v.size() && (v[n] == '+' || v[n] == '-')) ++n;
  if (n < v.size() && !(v[n] == '.' || (v[n] >= '0' && v[n] <= '9'))) return 0.0;
  if (n + 1 < v.size() && v[n] == '0' && (v[n + 1] == 'x' || v[n + 1] == 'X')) return 0.0;
  const std::string text(v);
  if (const locale_t c = CLocale()) return ::strtod_l(text.c_str(), nullptr, c);
  double result = 0.0;  // no C locale object: the same reading without the C library
  std::from_chars(text.data() + (text[0] == '+'), text.data() + text.size(), result);
  return result;
}

std::string ReadPreferenceString(std::string_view key, std::string_view default_value) {
  const std::string* value = FindValue(key);
  if (!value) return std::string(default_value);
  return std::string(TrimTrailingBlanks(*value));
}

void WritePreferenceLong(std::string_view key, std::int64_t value) {
  WritePreferenceString(key, std::to_string(value));
}

void WritePreferenceFloat(std::string_view key, double value) {
  if (std::isnan(value)) return WritePreferenceString(key, "NaN");
  if (std::isinf(value)) return WritePreferenceString(key, value > 0 ? "+Infinity" : "-Infinity");
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  WritePreferenceString(key, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void WritePreferenceString(std::string_view key, std::string_view value) {
  if (!t_document) return;
  PrefDocument& doc = *t_document;
  doc.dirty = true;
  PrefLine line{PrefLine::Kind::kKey, OneLine(key), OneLine(value)};
  const std::string& k = line.text;
  const auto section = FindSection(doc);
  if (!section) {
    doc.lines.push_back({PrefLine::Kind::kGroup, OneLine(doc.group), {}});
    doc.lines.push_back(std::move(line));
    return;
  }
  for (std::size_t i = section->begin; i < section->end; ++i) {
    PrefLine& l = doc.lines[i];
    if (l.kind == PrefLine::Kind::kKey && EqualNoCase(l.text, k)) {
      l = std::move(line);
      return;
    }
  }
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(section->end), std::move(line));
}

}  // namespace os
