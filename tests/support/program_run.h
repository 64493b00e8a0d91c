// A built program copied into a scratch program folder and started there the
// way the program tests start it: no dialog script, the dialogs it shows
// written to a dialog log, the dummy sound output and the offscreen screen.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace test_support {

// ReadFile: every byte of the file at `p`; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& p);

// ScratchFolder: ORVELLO_TEST_TMP/<area>/<prefix>.<running test's name>.<pid>,
// removed with everything in it (the caller creates what it needs).
std::filesystem::path ScratchFolder(const std::string& area, const std::string& prefix);

// CopyProgram: the built program `name` copied into `dir`; its new path.
std::filesystem::path CopyProgram(const std::filesystem::path& dir, const std::string& name);

// ProgramEnvironment: while it lives, programs started by this process write
// their dialogs to `log`, follow no dialog script, and need neither a sound
// card nor a screen. The dialog log setting is dropped when it ends.
class ProgramEnvironment {
 public:
  explicit ProgramEnvironment(const std::filesystem::path& log);
  ~ProgramEnvironment();
  ProgramEnvironment(const ProgramEnvironment&) = delete;
  ProgramEnvironment& operator=(const ProgramEnvironment&) = delete;
};

// RunProgram: starts `argv` (the program first) under ProgramEnvironment(log),
// stops it after a minute at most, and returns its exit code.
int RunProgram(const std::vector<std::string>& argv, const std::filesystem::path& log);

// ProgramRunsUntil: starts `argv` under ProgramEnvironment(log), waits until
// `done()` holds (two minutes at most, which only keeps a program that never
// gets there from hanging the suite) and tells whether it did while the
// program still ran (no fatal box ended it); the program is stopped then.
bool ProgramRunsUntil(const std::vector<std::string>& argv, const std::filesystem::path& log,
                      const std::function<bool()>& done);

// ExpectOneFatalBox: the dialog log text `log` holds exactly one dialog, the
// fatal box "<program> is terminated" with `text`.
void ExpectOneFatalBox(const std::string& log, const std::string& program, const std::string& text);

}  // namespace test_support
