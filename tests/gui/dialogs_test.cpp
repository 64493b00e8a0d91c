// Dialogs in automated runs: scripted answers in order, one log line each, and a
// cancelled dialog when the script has run out.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui_test_util.h"
#include "platform/gui/dialog_script.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a scratch directory and a log path in the environment; Script() adds a script
// path. TearDown clears both variables and resets the cached script, so no test inherits another's
// answers.
class Dialogs : public guitest::GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    dir = guitest::ScratchDir();
    script = (dir / "script.txt").string();
    log = (dir / "log.txt").string();
    // The log is set for every test, including the one without a script, so each dialog's log line
    // can be checked.
    setenv("ORVELLO_UI_LOG", log.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ORVELLO_UI_SCRIPT");
    unsetenv("ORVELLO_UI_LOG");
    gui::detail::ResetDialogScript();
    std::filesystem::remove_all(dir);
    GuiTest::TearDown();
  }
  // Binary mode writes the text byte for byte, so "\r\n" line ends reach the reader unchanged. The
  // reset after setenv makes the next dialog read the new file.
  void Script(const std::string& text) {
    std::ofstream(script, std::ios::binary) << text;
    setenv("ORVELLO_UI_SCRIPT", script.c_str(), 1);
    gui::detail::ResetDialogScript();
  }
  // getline splits on '\n' only, so a stray '\r' in a log line would stay in the string and fail
  // the comparisons.
  std::vector<std::string> LogLines() {
    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  fs::path dir;
  std::string script, log;
};

TEST_F(Dialogs, ScriptedAnswersAreTakenInOrderAndLogged) {
  // The first answer ends in "\r\n" yet yields Yes, so the carriage return is stripped; "cancel"
  // makes the save dialog return an empty string and "16" becomes the input text.
  Script("yes\r\nno\nok\n/home/me/Music/a b.mp3\ncancel\n16\n");
  EXPECT_EQ(gui::MessageBox("Warning", "Are you sure?", gui::kMessageYesNo | gui::kIconWarning), gui::kResultYes);
  EXPECT_EQ(gui::MessageBox("Record data unsaved", "Quit?", gui::kMessageYesNo | gui::kIconWarning), gui::kResultNo);
  EXPECT_EQ(gui::MessageBox("Error", "Line one\r\rLine\ttwo\n", gui::kIconError), gui::kResultOk);
  EXPECT_EQ(gui::OpenFileDialog("Select an audio file", "\\home\\me\\Music\\", "Music files (*.mp3)|*.mp3;*.MP3"),
            "\\home\\me\\Music\\a b.mp3");
  EXPECT_EQ(gui::SaveFileDialog("Please choose file to save", "mix.mp3", "MP3 (*.mp3)"), "");
  EXPECT_EQ(gui::InputDialog("Loop", "Repeat count", "1"), "16");
  // Fields are tab-separated: kind, title, message or default path, answer. Control characters in
  // a message appear as \r, \t and \n, so each dialog stays on one line.
  const std::vector<std::string> expected = {
      "warning-yesno\tWarning\tAre you sure?\tyes",
      "warning-yesno\tRecord data unsaved\tQuit?\tno",
      "error\tError\tLine one\\r\\rLine\\ttwo\\n\tok",
      "open\tSelect an audio file\t\\home\\me\\Music\\\t\\home\\me\\Music\\a b.mp3",
      "save\tPlease choose file to save\tmix.mp3\tcancel",
      "input\tLoop\tRepeat count\t16",
  };
  EXPECT_EQ(LogLines(), expected);
}

// Once the single answer is used, each dialog logs "cancel" and returns its cancel value: No for a
// yes/no box, Ok for a plain box, and empty text for input and open.
TEST_F(Dialogs, WithoutAnAnswerLeftADialogIsCancelledAndLogged) {
  Script("yes\n");
  EXPECT_EQ(gui::MessageBox("Q", "first", gui::kMessageYesNo), gui::kResultYes);
  EXPECT_EQ(gui::MessageBox("Q", "second", gui::kMessageYesNo), gui::kResultNo);
  EXPECT_EQ(gui::MessageBox("Note", "third"), gui::kResultOk);
  EXPECT_EQ(gui::InputDialog("T", "P", "default"), "");
  EXPECT_EQ(gui::OpenFileDialog("O", "", ""), "");
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  // Without an icon flag, the kind is logged as "info".
  EXPECT_EQ(lines[1], "info-yesno\tQ\tsecond\tcancel");
  EXPECT_EQ(lines[2], "info\tNote\tthird\tcancel");
  EXPECT_EQ(lines[3], "input\tT\tP\tcancel");
}

// Only the log is set here; with no script, the dialog returns No at once instead of waiting.
TEST_F(Dialogs, OffscreenRunWithoutScriptNeverWaitsForAnAnswer) {
  EXPECT_EQ(gui::MessageBox("Warning", "Pause?", gui::kMessageYesNo | gui::kIconWarning), gui::kResultNo);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"warning-yesno\tWarning\tPause?\tcancel"});
}

// '|' separates a label from its globs and ';' separates the globs. Spaces around '|' are trimmed,
// a string without '|' takes its globs from the parentheses, and an empty string gives one unnamed
// filter matching "*".
TEST(FilePatterns, SystemPatternStringsParse) {
  using gui::detail::ParsePatterns;
  struct Case {
    std::string in;
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
  };
  const std::vector<Case> cases = {
      {"MP3 (*.mp3)", {{"MP3 (*.mp3)", {"*.mp3"}}}},
      {"Image files (*.jpg) |*.jpg", {{"Image files (*.jpg)", {"*.jpg"}}}},
      {"Music files (*.wav;*.mp3)|*.wav;*.WAV;*.mp3", {{"Music files (*.wav;*.mp3)", {"*.wav", "*.WAV", "*.mp3"}}}},
      {"A|*.a|B|*.b;*.c", {{"A", {"*.a"}}, {"B", {"*.b", "*.c"}}}},
      {"", {{"", {"*"}}}},
  };
  for (const auto& c : cases) {
    const auto got = ParsePatterns(c.in);
    ASSERT_EQ(got.size(), c.out.size()) << c.in;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].label, c.out[i].first) << c.in;
      EXPECT_EQ(got[i].globs, c.out[i].second) << c.in;
    }
  }
}

}  // namespace
