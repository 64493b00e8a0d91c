// Scripted dialog answers and the dialog log.
//
// Invariant: the script's lines are read once (at the first dialog after a reset) and
// handed out in order; GUI thread only.
#include "platform/gui/dialog_script.h"

#include <QGuiApplication>
#include <cstdlib>

#include "platform/gui/internal.h"
#include "platform/os/files.h"
#include "platform/os/text_lines.h"

namespace gui::detail {
namespace {
// Set by ReadScript and cleared only by ResetDialogScript; while it is true the script file is not
// read again, even if ORVELLO_UI_SCRIPT changes.
bool scriptRead = false;
std::vector<std::string> scriptLines;
// Index of the next line to hand out; it goes back to 0 only when the script is read anew.
size_t scriptNext = 0;

// An empty variable counts as unset, so an empty ORVELLO_UI_SCRIPT neither automates dialogs nor
// names a script.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return (v != nullptr && *v != '\0') ? v : nullptr;
}

// A missing or unreadable script file leaves no lines, so every later dialog gets nullopt until
// the next reset.
void ReadScript() {
  if (scriptRead) return;
  scriptRead = true;
  scriptLines.clear();
  scriptNext = 0;
  if (const char* path = Env("ORVELLO_UI_SCRIPT"))
    if (auto lines = os::ReadTextLines(path, os::ByteOrderMark::kStrip)) scriptLines = std::move(lines->lines);
}

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}
}  // namespace

bool Automated() {
  if (Env("ORVELLO_UI_SCRIPT") != nullptr) return true;
  S();
  // These platform names mean there is no real screen, so dialogs are answered as in a scripted
  // run.
  return QGuiApplication::platformName() == QLatin1String("offscreen") ||
         QGuiApplication::platformName() == QLatin1String("minimal");
}

std::optional<std::string> NextScriptedAnswer() {
  ReadScript();
  if (scriptNext >= scriptLines.size()) return std::nullopt;
  // The post-increment hands out each line once; after the last one every call gives nullopt.
  return scriptLines[scriptNext++];
}

// Only the flag is cleared here; the lines and the index are replaced at the next ReadScript.
void ResetDialogScript() { scriptRead = false; }

std::string EscapeLogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Other control characters are copied unchanged.
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out.push_back(c);
  }
  return out;
}

// LogDialog: each line is appended in one write, so programs that share the log (an
// editor and the player it started) never lose each other's lines.
void LogDialog(std::string_view kind, std::string_view title, std::string_view text,
               std::string_view answer) {
  const char* path = Env("ORVELLO_UI_LOG");
  if (path == nullptr) return;
  std::string all = EscapeLogText(kind);
  all += '\t';
  all += EscapeLogText(title);
  all += '\t';
  all += EscapeLogText(text);
  all += '\t';
  all += EscapeLogText(answer);
  all += '\n';
  os::AppendToFile(path, all);
}

std::vector<FilePattern> ParsePatterns(std::string_view patterns) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = patterns.find('|', start);
    // Empty pieces are kept, so "a||b" gives the three parts "a", "" and "b".
    parts.push_back(std::string(patterns.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::vector<FilePattern> out;
  // Parts are taken in label and globs pairs; a trailing odd label gets no globs part.
  for (size_t i = 0; i < parts.size(); i += 2) {
    FilePattern p;
    p.label = Trim(parts[i]);
    std::string globs = i + 1 < parts.size() ? parts[i + 1] : std::string();
    if (Trim(globs).empty()) {
      // For example, the label "Music (*.mp3;*.ogg)" with empty globs gives the globs "*.mp3" and
      // "*.ogg".
      const size_t open = p.label.rfind('('), close = p.label.rfind(')');
      if (open != std::string::npos && close != std::string::npos && close > open)
        globs = p.label.substr(open + 1, close - open - 1);
    }
    size_t s = 0;
    for (;;) {
      const size_t semi = globs.find(';', s);
      std::string g = Trim(std::string_view(globs).substr(s, semi == std::string::npos ? std::string::npos : semi - s));
      if (!g.empty()) p.globs.push_back(std::move(g));
      if (semi == std::string::npos) break;
      s = semi + 1;
    }
    if (p.globs.empty()) p.globs.push_back("*");
    // A lone empty label left by a trailing bar is dropped: "A|*.a|" gives one entry. An empty
    // text with nothing before it still gives one entry with the glob "*".
    if (p.label.empty() && i + 1 >= parts.size() && !out.empty()) continue;
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace gui::detail
