// Modal dialogs: message boxes, open-file and save-file dialogs, text input.
//
// Automated runs: with ORVELLO_UI_SCRIPT=file, dialogs are not shown; each takes the
// next line of the file as its answer ("yes", "no", "ok", "cancel", a path or a text).
// With ORVELLO_UI_LOG=file every dialog appends one line: kind, title, text and answer
// separated by tabs, with CR, LF and TAB in the texts written as \r, \n and \t. Kinds:
// "error", "warning", "info" (message boxes, "-yesno" appended for Yes/No boxes), "open",
// "save", "input". A dialog with no scripted answer left is cancelled (a Yes/No box
// answers No) and logged with the answer "cancel". Under the offscreen platform, where
// nobody can answer, dialogs behave as in a script that has run out.
#pragma once
#include <string>
#include <string_view>

namespace gui {

enum MessageFlags : unsigned {
  kMessageOk = 0,
  kMessageYesNo = 1u,
  kIconNone = 0,
  kIconError = 1u << 4,
  kIconWarning = 1u << 5,
  kIconInfo = 1u << 6,
};
enum MessageResult : int { kResultOk = 1, kResultYes = 6, kResultNo = 7 };

// MessageBox: the text may hold CR, LF or CR LF line breaks. Returns the button pressed.
int MessageBox(std::string_view title, std::string_view text, unsigned flags = kMessageOk);

// File patterns in the system's form: pairs "shown text|patterns" joined by "|", the
// patterns separated by ";" ("Music files|*.mp3;*.wav|All|*.*"); an entry with no
// pattern part takes the patterns in its own parentheses ("MP3 (*.mp3)").
// Paths are in the system's form both ways; the result is "" when cancelled.
std::string OpenFileDialog(std::string_view title, std::string_view initialPath,
                           std::string_view patterns, int patternIndex = 0);
std::string SaveFileDialog(std::string_view title, std::string_view initialPath,
                           std::string_view patterns, int patternIndex = 0);

// InputDialog: the text typed and confirmed, or "" when closed without confirming.
std::string InputDialog(std::string_view title, std::string_view prompt,
                        std::string_view defaultText);

}  // namespace gui
