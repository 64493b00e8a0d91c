// The jingles editor program started in scratch program folders: its fatal
// start-up boxes, seen through the dialog log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

using test_support::ReadFile;

class JinglesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::ScratchFolder("jingles", "program");
    fs::create_directories(dir_ / "jingles");
    program_ = test_support::CopyProgram(dir_, "OrvelloJingles");
  }

  void WriteConfig(const std::string& lines) {
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "config.txt") << lines << "\r\n";
  }

  // Run: starts the program, waits at most a minute, returns its exit code.
  int Run() {
    return test_support::RunProgram({program_.string()}, dir_ / "dialogs.log");
  }

  // ExpectOneFatalBox: the log holds exactly the fatal box with `text`.
  void ExpectOneFatalBox(const std::string& text) {
    test_support::ExpectOneFatalBox(ReadFile(dir_ / "dialogs.log"), "Orvello Jingles", text);
  }

  fs::path dir_;
  fs::path program_;
};

TEST_F(JinglesProgramTest, MissingJinglesRootEndsTheProgram) {
  const std::string text =
      "Jingles path not found. Please add the correct root path of your jingles to data\\config.txt";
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
