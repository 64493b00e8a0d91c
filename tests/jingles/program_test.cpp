// The jingles editor program started in scratch program folders: its fatal
// start-up boxes, seen through the dialog log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/process.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class JinglesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(ORVELLO_TEST_TMP) / "jingles" /
           (std::string("program.") + info->name() + "." + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "jingles");
    program_ = dir_ / "OrvelloJingles";
    fs::copy_file(fs::path(ORVELLO_BIN_DIR) / "OrvelloJingles", program_);
  }

  void WriteConfig(const std::string& lines) {
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "config.txt") << lines << "\r\n";
  }

  // Run: starts the program, waits at most a minute, returns its exit code.
  int Run() {
    setenv("ORVELLO_UI_LOG", (dir_ / "dialogs.log").c_str(), 1);
    unsetenv("ORVELLO_UI_SCRIPT");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    os::ChildProcess child;
    EXPECT_TRUE(child.Start({"timeout", "60", program_.string()}));
    const int code = child.Wait();
    unsetenv("ORVELLO_UI_LOG");
    return code;
  }

  // ExpectOneFatalBox: the log holds exactly the fatal box with `text`.
  void ExpectOneFatalBox(const std::string& text) {
    const std::string log = ReadFile(dir_ / "dialogs.log");
    const std::string head = "error\tOrvello Jingles is terminated\t" + text + "\t";
    EXPECT_EQ(log.substr(0, head.size()), head) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }

  fs::path dir_;
  fs::path program_;
};

TEST_F(JinglesProgramTest, MissingJinglesRootEndsTheProgram) {
  const std::string text =
      "Jingles path not found. Please add the correct root path of your music files to data\\config.txt";
  std::ofstream(dir_ / "jingles.txt") << "x";
  // A root that is a file, and one that does not exist.
  for (const std::string& line : {"JinglesPath: " + (dir_ / "jingles.txt").string(),
                                  "JinglesPath: " + (dir_ / "nowhere").string()}) {
    SCOPED_TRACE(line);
    fs::remove(dir_ / "dialogs.log");
    WriteConfig(line);
    EXPECT_EQ(Run(), 0);
    ExpectOneFatalBox(text);
  }
  // The check comes before the database is made.
  EXPECT_FALSE(fs::exists(dir_ / "data" / "jingles.sqlite"));
}

TEST_F(JinglesProgramTest, MissingCoreLibraryEndsTheProgram) {
  // No un4seen folder beside the program: the window is open by then, the
  // database is not made.
  WriteConfig("JinglesPath: " + (dir_ / "jingles").string());
  EXPECT_EQ(Run(), 0);
  ExpectOneFatalBox("Can't initialize digital sound system.");
  EXPECT_FALSE(fs::exists(dir_ / "data" / "jingles.sqlite"));
}

}  // namespace
