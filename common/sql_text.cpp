#include "common/sql_text.h"

namespace {

// The second character of the backslash sequence for `c`, or 0 when `c` is
// written unchanged.
char EscapeLetter(char c) {
  switch (c) {
    case '\\': return '\\';
    case '"': return '"';
    case '\a': return 'a';
    case '\b': return 'b';
    case '\t': return 't';
    case '\n': return 'n';
    case '\v': return 'v';
    case '\f': return 'f';
    case '\r': return 'r';
    default: return 0;
  }
}

// The character a backslash sequence stands for, or 0 when `letter` does not
// end one of the sequences EscapeSqlText writes.
char UnescapeLetter(char letter) {
  switch (letter) {
    case '\\': return '\\';
    case '"': return '"';
    case 'a': return '\a';
    case 'b': return '\b';
    case 't': return '\t';
    case 'n': return '\n';
    case 'v': return '\v';
    case 'f': return '\f';
    case 'r': return '\r';
    default: return 0;
  }
}

}  // namespace

std::string EscapeSqlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (const char letter = EscapeLetter(c)) {
      out += '\\';
      out += letter;
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeSqlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      if (const char c = UnescapeLetter(text[i + 1])) {
        out += c;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string SqlQuote(std::string_view text, bool trim) {
  if (trim) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  }
  std::string doubled;
  doubled.reserve(text.size());
  for (char c : text) {
    doubled += c;
    if (c == '\'') doubled += '\'';
  }
  return EscapeSqlText(doubled);
}

std::string StripRootPath(std::string_view root, std::string_view path) {
  // The files open with every run of separators as one (the system's paths map
  // so to native ones), so the root is matched so too: the file the dialog
  // names \home\me\Music\a.mp3 lies below the root \home\me\\Music\ as well.
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  std::size_t r = 0, p = 0;
  while (r < root.size()) {
    if (!separator(root[r])) {
      if (p >= path.size() || path[p] != root[r]) return std::string(path);
      ++r, ++p;
      continue;
    }
    if (p >= path.size() || !separator(path[p])) return std::string(path);
    while (r < root.size() && separator(root[r])) ++r;
    while (p < path.size() && separator(path[p])) ++p;
  }
  const bool boundary = root.empty() || separator(root.back()) || p == path.size() || separator(path[p]);
  if (!boundary) return std::string(path);
  return std::string(path.substr(p));
}
