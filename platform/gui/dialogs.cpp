// Modal dialogs, answered by the user or, in automated runs, by the script.
#include "platform/gui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "platform/gui/dialog_script.h"
#include "platform/gui/internal.h"
#include "platform/os/native_path.h"

namespace gui {

using namespace detail;

namespace {

// This is null when no window of the program is active, and the dialog then has no parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// Only ASCII letters are lowered; other bytes, such as those of UTF-8 text, stay as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Error wins over warning. For example, kIconError with kMessageYesNo gives "error-yesno", while
// kIconInfo and no icon both give "info".
std::string MessageKind(unsigned flags) {
  std::string kind = (flags & kIconError) ? "error" : (flags & kIconWarning) ? "warning" : "info";
  if (flags & kMessageYesNo) kind += "-yesno";
  return kind;
}

// QtFilter: "label (glob glob)" as the toolkit's dialog reads it; the label's own
// parenthesised list is replaced by the globs.
QString QtFilter(const FilePattern& p) {
  // For example, the label "Music files (*.mp3)" with the globs "*.mp3" and "*.MP3" becomes "Music
  // files (*.mp3 *.MP3)". An empty label repeats the globs as its label.
  std::string label = p.label;
  const size_t open = label.rfind('(');
  // The text is cut at the last '(' only when a ')' follows it.
  if (open != std::string::npos && label.find(')', open) != std::string::npos) label.erase(open);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  std::string globs;
  for (const auto& g : p.globs) globs += (globs.empty() ? "" : " ") + g;
  return ToQ((label.empty() ? globs : label) + " (" + globs + ")");
}

std::string FileDialog(bool save, std::string_view title, std::string_view initialPath,
                       std::string_view patterns, int patternIndex) {
  const char* kind = save ? "save" : "open";
  // No dialog is shown. A missing line, an empty line or "cancel" in any case cancels, and the log
  // gets the initial path as its text.
  if (Automated()) {
    auto answer = NextScriptedAnswer();
    if (!answer || Lower(*answer) == "cancel" || answer->empty()) {
      LogDialog(kind, title, initialPath, "cancel");
      return {};
    }
    // A scripted path goes through SystemPath just as a chosen path does, so callers get the same
    // form either way.
    const std::string path = os::SystemPath(*answer);
    LogDialog(kind, title, initialPath, path);
    return path;
  }
  QStringList filters;
  for (const auto& p : ParsePatterns(patterns)) filters << QtFilter(p);
  // An index outside the list leaves no filter preselected.
  QString selected = (patternIndex >= 0 && patternIndex < filters.size()) ? filters[patternIndex] : QString();
  const QString dir = ToQ(os::NativePath(initialPath));
  const QString chosen =
      save ? QFileDialog::getSaveFileName(DialogParent(), ToQ(title), dir, filters.join(";;"), &selected)
           : QFileDialog::getOpenFileName(DialogParent(), ToQ(title), dir, filters.join(";;"), &selected);
  // An empty choice means the dialog was cancelled: the result is "" and the log says "cancel".
  const std::string path = chosen.isEmpty() ? std::string() : os::SystemPath(FromQ(chosen));
  LogDialog(kind, title, initialPath, path.empty() ? "cancel" : path);
  return path;
}

}  // namespace

int MessageBox(std::string_view title, std::string_view text, unsigned flags) {
  const bool yesNo = flags & kMessageYesNo;
  if (Automated()) {
    auto answer = NextScriptedAnswer();
    if (!answer) {
      LogDialog(MessageKind(flags), title, text, "cancel");
      // Without a scripted line, a yes/no box answers No and any other box answers Ok, while the
      // log records "cancel".
      return yesNo ? kResultNo : kResultOk;
    }
    const std::string a = Lower(*answer);
    // Only "yes" in any case answers Yes; every other line answers No, and a box without yes/no
    // always gives Ok.
    const int result = !yesNo ? kResultOk : (a == "yes" ? kResultYes : kResultNo);
    LogDialog(MessageKind(flags), title, text,
              result == kResultYes ? "yes" : result == kResultNo ? "no" : "ok");
    return result;
  }
  QMessageBox box(DialogParent());
  box.setWindowTitle(ToQ(title));
  box.setText(ShownText(text));
  box.setIcon((flags & kIconError) ? QMessageBox::Critical
              : (flags & kIconWarning) ? QMessageBox::Warning
              : (flags & kIconInfo) ? QMessageBox::Information : QMessageBox::NoIcon);
  if (yesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Return picks Yes, while Escape or closing the box picks No.
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  const int pressed = box.exec();
  // exec gives the standard button pressed; anything but Yes counts as No.
  const int result = !yesNo ? kResultOk : (pressed == QMessageBox::Yes ? kResultYes : kResultNo);
  LogDialog(MessageKind(flags), title, text, result == kResultYes ? "yes" : result == kResultNo ? "no" : "ok");
  return result;
}

std::string OpenFileDialog(std::string_view title, std::string_view initialPath,
                           std::string_view patterns, int patternIndex) {
  return FileDialog(false, title, initialPath, patterns, patternIndex);
}

std::string SaveFileDialog(std::string_view title, std::string_view initialPath,
                           std::string_view patterns, int patternIndex) {
  return FileDialog(true, title, initialPath, patterns, patternIndex);
}

std::string InputDialog(std::string_view title, std::string_view prompt, std::string_view defaultText) {
  if (Automated()) {
    auto answer = NextScriptedAnswer();
    // Unlike the file dialogs, an empty line here is an answer: it returns "" and is logged as an
    // empty answer, not as "cancel".
    if (!answer || Lower(*answer) == "cancel") {
      LogDialog("input", title, prompt, "cancel");
      return {};
    }
    LogDialog("input", title, prompt, *answer);
    return *answer;
  }
  bool ok = false;
  const QString text = QInputDialog::getText(DialogParent(), ToQ(title), ShownText(prompt),
                                             QLineEdit::Normal, ToQ(defaultText), &ok);
  // A cancel returns "", the same as an empty entry; only the log tells the two apart.
  const std::string result = ok ? FromQ(text) : std::string();
  LogDialog("input", title, prompt, ok ? result : "cancel");
  return result;
}

}  // namespace gui
