/*
 * Holds the helpers the editor tests share: engine start-up once per process, per-test scratch
 * folder paths, the dialog hook, a death test for GUI-thread asserts, and stored file names turned
 * native. The dialog hook works through the ORVELLO_UI_LOG and ORVELLO_UI_SCRIPT environment
 * variables. After a new script is written, the dialog script is reset so the next dialog reads
 * it, and CloseWindowsAndDialogHook unsets both variables.
 */
#include "tests/support/editor_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/gui/dialog_script.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"

namespace fs = std::filesystem;

namespace test_support {

bool CoreEngineReady(LibraryProgram program) {
  // The function-local static is initialised by the first call only, so the program passed later
  // is ignored.
  static const bool ready = [program] {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SetLibraryProgram(program);
    const std::string lib = os::SystemPath(ORVELLO_BIN_DIR) + "\\un4seen\\bass.dll";
    // Both the load and the engine start must succeed for the engine to count as ready.
    return LoadBassLibrary(lib) == 1 && BASS_Init(-1, 44100, 0, nullptr, nullptr) == TRUE;
  }();
  return ready;
}

fs::path TestFolder(const std::string& area) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) c = c == '/' ? '_' : c;
  // The process id keeps parallel runs of one test apart; the folder is only emptied here, not
  // created.
  const fs::path dir = fs::path(ORVELLO_TEST_TMP) / area / (name + "." + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

void LogDialogsTo(const fs::path& log) { setenv("ORVELLO_UI_LOG", log.c_str(), 1); }

void AnswerDialogs(const fs::path& script, const std::vector<std::string>& answers) {
  std::ofstream out(script, std::ios::trunc);
  for (const auto& a : answers) out << a << "\n";
  out.close();
  setenv("ORVELLO_UI_SCRIPT", script.c_str(), 1);
  gui::detail::ResetDialogScript();
}

std::vector<std::string> DialogLogLines(const fs::path& log) {
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void CloseWindowsAndDialogHook() {
  for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  // Events still queued after the windows close are dropped so none reaches the next test.
  gui::DiscardQueuedEvents();
  unsetenv("ORVELLO_UI_LOG");
  unsetenv("ORVELLO_UI_SCRIPT");
  gui::detail::ResetDialogScript();
}

void ExpectGuiThreadOnly(const std::vector<OffThreadCall>& calls) {
#ifdef NDEBUG
  (void)calls;
  GTEST_SKIP() << "this build compiles its asserts out";
#else
  // The child that is to die starts the test program afresh, so no thread of
  // this process (the engine's) is forked along.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const OffThreadCall& c : calls) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(std::thread(c.call).join(), "OnGuiThread");
  }
#endif
}

std::string NativeRelative(const std::string& stored) {
  std::string rel;
  for (char c : stored) {
    const char d = c == '\\' ? '/' : c;
    // A separator right after another is dropped, so "Music\\\\A.mp3" becomes "Music/A.mp3"; a
    // leading one is kept.
    if (d != '/' || rel.empty() || rel.back() != '/') rel += d;
  }
  return rel;
}

}  // namespace test_support
