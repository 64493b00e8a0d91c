// The collection editor program started in scratch program folders: its
// fatal start-up boxes, seen through the dialog log.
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

class CollectionProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(ORVELLO_TEST_TMP) / "collection" /
           (std::string("program.") + info->name() + "." + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "music");
    program_ = dir_ / "OrvelloCollection";
    fs::copy_file(fs::path(ORVELLO_BIN_DIR) / "OrvelloCollection", program_);
  }

  void WriteConfig(const std::string& musicLine) {
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "config.txt") << musicLine << "\r\n";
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
    const std::string head = "error\tOrvello Collection is terminated\t" + text + "\t";
    EXPECT_EQ(log.substr(0, head.size()), head) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }

  fs::path dir_;
  fs::path program_;
};

TEST_F(CollectionProgramTest, MusicRootNotAFolderEndsTheProgram) {
  const std::string text =
      "Music path not found. Please add the correct root path of your music files to data\\config.txt";
  // A root that is a file, or missing, is no folder; the data folder and the
  // settings file exist by then, the database is not made before the check.
  std::ofstream(dir_ / "music.txt") << "x";
  for (const std::string& root : {(dir_ / "music.txt").string(), (dir_ / "nowhere").string()}) {
    SCOPED_TRACE(root);
    fs::remove(dir_ / "dialogs.log");
    WriteConfig("MusicPath: " + root);
    EXPECT_EQ(Run(), 0);
    ExpectOneFatalBox(text);
  }
  EXPECT_EQ(ReadFile(dir_ / "data" / "settings.txt"), "\xEF\xBB\xBF\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "data" / "database.sqlite"));
}

TEST_F(CollectionProgramTest, MissingAudioLibraryEndsTheProgram) {
  // A first start in an empty folder writes the configuration template, whose
  // music root (a lone backslash, the file system root) is a folder, and goes on to the audio libraries: with no
  // un4seen folder beside the program, then one without the tags library.
  EXPECT_EQ(Run(), 0);
  ExpectOneFatalBox("Can't initialize digital sound system.");
  EXPECT_TRUE(fs::exists(dir_ / "data" / "config.txt"));
  WriteConfig("MusicPath: " + (dir_ / "music").string());
  fs::create_directories(dir_ / "un4seen");
  for (const char* name : {"bass.dll", "bass_fx.dll"})
    fs::copy_file(fs::path(ORVELLO_BIN_DIR) / "un4seen" / name, dir_ / "un4seen" / name);
  fs::remove(dir_ / "dialogs.log");
  EXPECT_EQ(Run(), 0);
  ExpectOneFatalBox("Can't initialize digital sound system.");
}

}  // namespace
