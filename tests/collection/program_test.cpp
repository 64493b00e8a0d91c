// The collection editor program started in scratch program folders: its
// fatal start-up boxes, seen through the dialog log, and a start that reaches
// its window with the audio engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/os/sqlite_db.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

using test_support::ReadFile;

class CollectionProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::ScratchFolder("collection", "program");
    fs::create_directories(dir_ / "music");
    program_ = test_support::CopyProgram(dir_, "OrvelloCollection");
  }

  void WriteConfig(const std::string& musicLine) {
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "config.txt") << musicLine << "\r\n";
  }

  // Run: starts the program, waits at most a minute, returns its exit code.
  int Run() {
    return test_support::RunProgram({program_.string()}, dir_ / "dialogs.log");
  }

  // RunsUntil: starts the program and tells whether it was still running (no
  // fatal box) once `done()` held; it is stopped then.
  bool RunsUntil(const std::function<bool()>& done) {
    return test_support::ProgramRunsUntil({program_.string()}, dir_ / "dialogs.log", done);
  }

  // SongTableColumns: the columns of the song table as another program reads
  // it; 0 while there is none.
  int SongTableColumns() {
    os::SqliteDb db;
    if (!db.Open((dir_ / "data" / "database.sqlite").string(), os::DbOpenMode::kReadOnly)) return 0;
    os::SqliteStatement st;
    return st.Prepare(db, "SELECT * FROM music") ? st.ColumnCount() : 0;
  }

  // ExpectOneFatalBox: the log holds exactly the fatal box with `text`.
  void ExpectOneFatalBox(const std::string& text) {
    test_support::ExpectOneFatalBox(ReadFile(dir_ / "dialogs.log"), "Orvello Collection", text);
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

TEST_F(CollectionProgramTest, StartsWithTheAudioEngineAndCreatesTheSongTable) {
  WriteConfig("MusicPath: " + (dir_ / "music").string());
  fs::create_directories(dir_ / "un4seen");
  for (const auto& e : fs::directory_iterator(fs::path(ORVELLO_BIN_DIR) / "un4seen"))
    fs::copy(e.path(), dir_ / "un4seen" / e.path().filename());
  EXPECT_TRUE(RunsUntil([this] { return SongTableColumns() > 0; }));
  EXPECT_EQ(ReadFile(dir_ / "dialogs.log"), "");
  EXPECT_EQ(SongTableColumns(), 38);
}

}  // namespace
