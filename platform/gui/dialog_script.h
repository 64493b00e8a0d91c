// The automation hook of the dialogs: scripted answers (ORVELLO_UI_SCRIPT) and the dialog
// log (ORVELLO_UI_LOG), and the parsing of the system's file pattern strings.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui::detail {

// Automated: true when dialogs must not be shown (a script is set, or the platform has
// no screen anybody can answer on).
bool Automated();
// NextScriptedAnswer: the next line of the script, nullopt when there is none left (or
// no script).
std::optional<std::string> NextScriptedAnswer();
// LogDialog: appends kind, title, text and answer, tab-separated, when a log is set.
void LogDialog(std::string_view kind, std::string_view title, std::string_view text,
               std::string_view answer);
// EscapeLogText: CR, LF and TAB written as \r, \n and \t.
std::string EscapeLogText(std::string_view text);
// ResetDialogScript: forget the script read so far; it is read again at the next dialog
// (tests change the environment between cases).
void ResetDialogScript();

struct FilePattern {
  std::string label;               // the shown text, e.g. "Music files (*.mp3)"
  std::vector<std::string> globs;  // e.g. "*.mp3", "*.MP3"
};
// ParsePatterns: "label|globs|label|globs..." with globs separated by ';'; an entry
// without its globs takes the ones in the label's last parentheses, else "*".
std::vector<FilePattern> ParsePatterns(std::string_view patterns);

}  // namespace gui::detail
