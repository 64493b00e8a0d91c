/*
 * Starts built programs from a per-test scratch folder and watches how they end. RunProgram and
 * ProgramRunsUntil both hold a ProgramEnvironment for the whole run, so the child inherits its
 * settings. Both wait for the child before returning.
 */
#include "tests/support/program_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/os/process.h"

namespace fs = std::filesystem;

namespace test_support {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path ScratchFolder(const std::string& area, const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path dir =
      fs::path(ORVELLO_TEST_TMP) / area / (prefix + "." + info->name() + "." + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

fs::path CopyProgram(const fs::path& dir, const std::string& name) {
  const fs::path program = dir / name;
  // copy_file with default options throws when the target exists, so dir must not already hold
  // name.
  fs::copy_file(fs::path(ORVELLO_BIN_DIR) / name, program);
  return program;
}

ProgramEnvironment::ProgramEnvironment(const fs::path& log) {
  setenv("ORVELLO_UI_LOG", log.c_str(), 1);
  // Removed so that a script set in the test's own environment is not followed.
  unsetenv("ORVELLO_UI_SCRIPT");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

ProgramEnvironment::~ProgramEnvironment() { unsetenv("ORVELLO_UI_LOG"); }

int RunProgram(const std::vector<std::string>& argv, const fs::path& log) {
  const ProgramEnvironment env(log);
  // The program runs under timeout, which ends it after 60 seconds. The code returned is then the
  // one that timeout gives.
  std::vector<std::string> timed = {"timeout", "60"};
  timed.insert(timed.end(), argv.begin(), argv.end());
  os::ChildProcess child;
  EXPECT_TRUE(child.Start(timed));
  return child.Wait();
}

bool ProgramRunsUntil(const std::vector<std::string>& argv, const fs::path& log, const std::function<bool()>& done) {
  const ProgramEnvironment env(log);
  os::ChildProcess child;
  EXPECT_TRUE(child.Start(argv));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  bool reached = done();
  while (!reached && child.Running() && std::chrono::steady_clock::now() < limit) {
    ::usleep(50 * 1000);
    reached = done();
  }
  // Running is read before the kill, so the result tells whether the program was alive when the
  // loop ended. Wait reaps the program either way.
  const bool running = child.Running();
  if (running) child.Kill();
  child.Wait();
  return reached && running;
}

void ExpectOneFatalBox(const std::string& log, const std::string& program, const std::string& text) {
  const std::string head = "error\t" + program + " is terminated\t" + text + "\t";
  EXPECT_EQ(log.substr(0, head.size()), head) << log;
  // Exactly one newline means the log holds exactly one dialog line.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

}  // namespace test_support
