// The player program started in scratch program folders: the start-up checks
// and their fatal boxes, seen through the dialog log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "collection/music_table.h"
#include "common/number_text.h"
#include "platform/os/process.h"
#include "platform/os/sqlite_db.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class PlayerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::path(ORVELLO_TEST_TMP) / "player" / (std::string("program.") + info->name() + "." +
                                                    std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "music");
    program_ = dir_ / "OrvelloPlayer";
    fs::copy_file(fs::path(ORVELLO_BIN_DIR) / "OrvelloPlayer", program_);
  }

  // WithAudioEngine: copies the engine's libraries into the program folder;
  // false when they are not built.
  bool WithAudioEngine() {
    const fs::path from = fs::path(ORVELLO_BIN_DIR) / "un4seen";
    for (const char* name : {"bass.dll", "bassmix.dll", "bassenc.dll", "bass_fx.dll"}) {
      if (!fs::exists(from / name)) return false;
    }
    fs::create_directories(dir_ / "un4seen");
    for (const auto& e : fs::directory_iterator(from)) fs::copy(e.path(), dir_ / "un4seen" / e.path().filename());
    return true;
  }

  void WriteConfig(const std::string& musicPath) {
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "config.txt") << "MusicPath: " << musicPath << "\r\n";
  }

  // A song database with one song per BPM (empty list: the table without rows).
  void WriteSongs(const std::vector<double>& bpms) {
    fs::create_directories(dir_ / "data");
    const std::string path = (dir_ / "data" / "database.sqlite").string();
    ASSERT_TRUE(CreateMusicDatabase(path));
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(path, os::DbOpenMode::kReadWrite));
    int n = 0;
    for (double bpm : bpms) {
      const std::string file = "s" + std::to_string(++n) + ".wav";
      std::ofstream(dir_ / "music" / file).put('\0');
      os::SqliteStatement st;
      ASSERT_TRUE(st.Prepare(db, "INSERT INTO music (artist, title, bpm, filename, introstart, introend, "
                                 "breakstart, breakend) VALUES ('A', 'T', ?1, ?2, '00.10.0000', '00.26.0000', "
                                 "'03.20.0000', '03.36.0000')"));
      st.BindText(1, FormatNumber(bpm));
      st.BindText(2, file);
      ASSERT_EQ(st.Step(), os::StepResult::kDone);
    }
  }

  // Run: starts the program with `args`, waits at most a minute, returns
  // its exit code; the dialogs it showed are in DialogLog().
  int Run(const std::vector<std::string>& args) {
    const std::string log = (dir_ / "dialogs.log").string();
    setenv("ORVELLO_UI_LOG", log.c_str(), 1);
    unsetenv("ORVELLO_UI_SCRIPT");
    // The program must never need a sound card or a screen here.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<std::string> argv = {"timeout", "60", program_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    os::ChildProcess child;
    EXPECT_TRUE(child.Start(argv));
    const int code = child.Wait();
    unsetenv("ORVELLO_UI_LOG");
    return code;
  }

  // RunsFor: starts the program with `args` and tells whether it is still
  // running (its window open, no fatal box) after `ms`; it is stopped then.
  bool RunsFor(const std::vector<std::string>& args, int ms) {
    const std::string log = (dir_ / "dialogs.log").string();
    setenv("ORVELLO_UI_LOG", log.c_str(), 1);
    unsetenv("ORVELLO_UI_SCRIPT");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<std::string> argv = {program_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    os::ChildProcess child;
    EXPECT_TRUE(child.Start(argv));
    for (int waited = 0; waited < ms && child.Running(); waited += 50) ::usleep(50 * 1000);
    const bool running = child.Running();
    if (running) child.Kill();
    child.Wait();
    unsetenv("ORVELLO_UI_LOG");
    return running;
  }

  std::string DialogLog() { return ReadFile(dir_ / "dialogs.log"); }

  // ExpectOneFatalBox: the log holds exactly one dialog, the fatal box with `text`.
  void ExpectOneFatalBox(const std::string& text) {
    const std::string log = DialogLog();
    const std::string head = std::string("error\tOrvello Player is terminated\t") + text + "\t";
    EXPECT_EQ(log.substr(0, head.size()), head) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }

  fs::path dir_;
  fs::path program_;
};

TEST_F(PlayerProgramTest, FirstStartInAnEmptyFolder) {
  EXPECT_EQ(Run({}), 0);
  ExpectOneFatalBox("Database is empty. Add some songs first With the OrvelloCollection application.");
  EXPECT_EQ(ReadFile(dir_ / "data" / "settings.txt"), "\xEF\xBB\xBF\r\n");
  EXPECT_TRUE(fs::exists(dir_ / "data" / "config.txt"));
  // The player only reads databases: none was created.
  EXPECT_FALSE(fs::exists(dir_ / "data" / "database.sqlite"));
}

TEST_F(PlayerProgramTest, EmptySongTable) {
  WriteConfig((dir_ / "music").string());
  WriteSongs({});
  EXPECT_EQ(Run({}), 0);
  ExpectOneFatalBox("Database is empty. Add some songs first With the OrvelloCollection application.");
}

// A database that is not one (damaged, or another file in its place) is
// named as such, not as an empty collection, and is left as it was.
TEST_F(PlayerProgramTest, UnreadableSongDatabase) {
  WriteConfig((dir_ / "music").string());
  fs::create_directories(dir_ / "data");
  const std::string noise(8192, '\x5a');
  std::ofstream(dir_ / "data" / "database.sqlite", std::ios::binary) << noise;
  EXPECT_EQ(Run({}), 0);
  ExpectOneFatalBox("Database can't be read. It may be damaged, or locked by another program.");
  EXPECT_EQ(ReadFile(dir_ / "data" / "database.sqlite"), noise);
}

TEST_F(PlayerProgramTest, MissingMusicRoot) {
  WriteConfig((dir_ / "no such folder").string());
  WriteSongs({120});
  EXPECT_EQ(Run({}), 0);
  ExpectOneFatalBox("Music path not found. Please add the correct root path of your music files To Data\\config.txt");
}

TEST_F(PlayerProgramTest, MissingAudioLibrary) {
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 121});
  EXPECT_EQ(Run({}), 0);
  ExpectOneFatalBox("Can't initialize digital sound system.");
}

TEST_F(PlayerProgramTest, SongUnderTestWithoutPartners) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 150});
  EXPECT_EQ(Run({"1", "-1", "_bpm>117_AND_bpm<123"}), 0);
  ExpectOneFatalBox("ID does not exists in database. Modify or remove settings.txt");
}

TEST_F(PlayerProgramTest, ConditionInAnotherShapeEndsLikeNoPartner) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 121});
  EXPECT_EQ(Run({"1", "-1", "_bpm>117_AND_bpm<123)_OR_(1=1"}), 0);
  ExpectOneFatalBox("ID does not exists in database. Modify or remove settings.txt");
}

TEST_F(PlayerProgramTest, StartsOnASmallCollection) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 121, 122});
  EXPECT_TRUE(RunsFor({}, 3000));
  EXPECT_EQ(DialogLog(), "");
}

// The song database as a writer that died inside a transaction left it: the
// player rolls the journal back and starts on the collection as it was.
TEST_F(PlayerProgramTest, StartsOnADatabaseLeftWithAHotJournal) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  WriteConfig((dir_ / "music").string());
  WriteSongs(std::vector<double>(200, 120));
  const fs::path db = dir_ / "data" / "database.sqlite";
  const fs::path aside = dir_ / "crashed.sqlite";
  {
    os::SqliteDb writer;
    ASSERT_TRUE(writer.Open(db.string(), os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(writer.Exec("PRAGMA cache_size=2"));
    ASSERT_TRUE(writer.Exec("BEGIN"));
    ASSERT_TRUE(writer.Exec("UPDATE music SET filename='', title=printf('%.*c', 400, 'x')"));
    fs::copy_file(db, aside);
    fs::copy_file(db.string() + "-journal", aside.string() + "-journal");
    ASSERT_TRUE(writer.Exec("ROLLBACK"));
  }
  fs::rename(aside, db);
  fs::rename(aside.string() + "-journal", db.string() + "-journal");
  EXPECT_TRUE(RunsFor({}, 3000));
  EXPECT_EQ(DialogLog(), "");
  EXPECT_FALSE(fs::exists(db.string() + "-journal"));
}

TEST_F(PlayerProgramTest, ParametersLeaveTheSettingsFileUnread) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 121, 122});
  const std::string settings = "\xEF\xBB\xBF\r\n[Player]\r\nMixSequence = 999,1,2\r\n";
  std::ofstream(dir_ / "data" / "settings.txt", std::ios::binary) << settings;
  // A random test mix: the sequence, which would end the program, is never read.
  EXPECT_TRUE(RunsFor({"-1", "-1", "_bpm>100_AND_bpm<200"}, 3000));
  EXPECT_EQ(DialogLog(), "");
  EXPECT_EQ(ReadFile(dir_ / "data" / "settings.txt"), settings);
}

TEST_F(PlayerProgramTest, SequenceWhoseFirstIdIsMissing) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 121});
  std::ofstream(dir_ / "data" / "settings.txt", std::ios::binary)
      << "\xEF\xBB\xBF\r\n[Player]\r\nMixSequence = 999,1,2\r\n";
  EXPECT_EQ(Run({}), 0);
  ExpectOneFatalBox("ID does not exists in database. Modify or remove settings.txt");
  // No jingles database was asked for, and none was made.
  EXPECT_FALSE(fs::exists(dir_ / "data" / "jingles.sqlite"));
}

}  // namespace
