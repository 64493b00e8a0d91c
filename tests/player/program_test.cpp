// The player program started in scratch program folders: the start-up checks
// and their fatal boxes, seen through the dialog log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "collection/music_table.h"
#include "common/number_text.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/sqlite_db.h"
#include "tests/audio/icecast_server.h"
#include "tests/support/pipe_watch.h"
#include "tests/support/program_run.h"
#include "tests/support/silent_port.h"

namespace fs = std::filesystem;

namespace {

using test_support::ReadFile;

class PlayerProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::ScratchFolder("player", "program");
    fs::create_directories(dir_ / "music");
    program_ = test_support::CopyProgram(dir_, "OrvelloPlayer");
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
  // WriteSongs: one song per BPM, each a playable 3.5 s silent WAV (one
  // file, hard-linked under each song's name) marked intro 0.5-1 s and
  // break 2-3 s, so the player loads them as it would real songs.
  void WriteSongs(const std::vector<double>& bpms) {
    fs::create_directories(dir_ / "data");
    const std::string path = (dir_ / "data" / "database.sqlite").string();
    ASSERT_TRUE(CreateMusicDatabase(path));
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(path, os::DbOpenMode::kReadWrite));
    const fs::path silence = dir_ / "silence.wav";
    WriteSilentWav(silence, 44100 * 7 / 2);
    int n = 0;
    for (double bpm : bpms) {
      const std::string file = "s" + std::to_string(++n) + ".wav";
      fs::remove(dir_ / "music" / file);
      fs::create_hard_link(silence, dir_ / "music" / file);
      os::SqliteStatement st;
      ASSERT_TRUE(st.Prepare(db, "INSERT INTO music (artist, title, bpm, filename, introstart, introend, "
                                 "breakstart, breakend) VALUES ('A', 'T', ?1, ?2, '00.00.5000', '00.01.0000', "
                                 "'00.02.0000', '00.03.0000')"));
      st.BindText(1, FormatNumber(bpm));
      st.BindText(2, file);
      ASSERT_EQ(st.Step(), os::StepResult::kDone);
    }
  }

  // WriteSilentWav: a 16-bit stereo 44100 Hz WAV of `frames` silent frames.
  static void WriteSilentWav(const fs::path& file, uint32_t frames) {
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff)); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff)); };
    const uint32_t bytes = frames * 4;
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(44100);
    u32(44100 * 4);
    u16(4);
    u16(16);
    out << "data";
    u32(bytes);
    const std::string zeros(bytes, '\0');
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }

  // Run: starts the program with `args`, waits at most a minute, returns
  // its exit code; the dialogs it showed are in DialogLog().
  int Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {program_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, dir_ / "dialogs.log");
  }

  // RunsUntil: starts the program with `args` and tells whether it was still
  // running (no fatal box) once `done()` held; it is stopped then.
  bool RunsUntil(const std::vector<std::string>& args, const std::function<bool()>& done) {
    std::vector<std::string> argv = {program_.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::ProgramRunsUntil(argv, dir_ / "dialogs.log", done);
  }

  // Started: the window's first status tick has written now_playing.xml,
  // which it does only once the start-up checks have passed.
  bool Started() { return fs::exists(dir_ / "data" / "now_playing.xml"); }

  // Refused: the box `head` begins has been shown and answered, which
  // switches broadcasting off in the settings file.
  bool Refused(const std::string& head) {
    return DialogLog().find(head) != std::string::npos && Settings().find("Broadcast = 0\r\n") != std::string::npos;
  }

  std::string DialogLog() { return ReadFile(dir_ / "dialogs.log"); }

  // WriteBroadcastSettings: broadcasting on, to `server` with `password`.
  void WriteBroadcastSettings(const std::string& server, const std::string& password) {
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "settings.txt", std::ios::binary)
        << "\xEF\xBB\xBF\r\n[Player]\r\nBroadcast = 1\r\n[Broadcasting]\r\nRadioServer = " << server
        << "\r\nRadioLogin = " << password << "\r\nRadioBitrate = 192\r\n";
  }
  // WithLame: the program folder's link to the system's LAME.
  void WithLame() {
    const auto lame = os::FindProgram("lame");
    ASSERT_TRUE(lame) << "lame is not installed";
    fs::create_symlink(*lame, dir_ / "lame");
  }
  std::string Settings() { return ReadFile(dir_ / "data" / "settings.txt"); }

  // ExpectOneFatalBox: the log holds exactly one dialog, the fatal box with `text`.
  void ExpectOneFatalBox(const std::string& text) {
    test_support::ExpectOneFatalBox(DialogLog(), "Orvello Player", text);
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

// A named pipe in place of a file the start-up reads is no such file and is
// never waited for: the start goes on as without it, or as with a file it
// cannot read, to the box that follows (a start that waited would be ended
// after a minute, without a box).
TEST_F(PlayerProgramTest, NamedPipesInPlaceOfItsFilesAreNotWaitedFor) {
  const std::string empty = "Database is empty. Add some songs first With the OrvelloCollection application.";
  const struct {
    const char* file;
    bool config, songs;
    std::string box;
  } cases[] = {
      {"config.txt", false, false, empty},
      {"settings.txt", true, true, empty},
      {"database.sqlite", true, false, "Database can't be read. It may be damaged, or locked by another program."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::remove_all(dir_ / "data");
    fs::create_directories(dir_ / "data");
    if (c.config) WriteConfig((dir_ / "music").string());
    if (c.songs) WriteSongs({});
    ASSERT_TRUE(test_support::MakePipe(dir_ / "data" / c.file));
    fs::remove(dir_ / "dialogs.log");
    EXPECT_EQ(Run({}), 0);
    ExpectOneFatalBox(c.box);
    EXPECT_TRUE(fs::is_fifo(dir_ / "data" / c.file));
  }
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
  EXPECT_TRUE(RunsUntil({}, [this] { return Started(); }));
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
  EXPECT_TRUE(RunsUntil({}, [this] { return Started(); }));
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
  EXPECT_TRUE(RunsUntil({"-1", "-1", "_bpm>100_AND_bpm<200"}, [this] { return Started(); }));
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

// Broadcasting on, but no LAME in the program folder: the "Encoding error"
// box, broadcasting switched off in the settings file, the mix prepared.
TEST_F(PlayerProgramTest, BroadcastWithoutLame) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 121, 122});
  WriteBroadcastSettings("127.0.0.1:9/live", "pw");
  const std::string head = "error\tEncoding error\tEncoding failed. Please check if Lame is installed.\t";
  EXPECT_TRUE(RunsUntil({}, [&] { return Refused(head); }));
  const std::string log = DialogLog();
  EXPECT_EQ(log.substr(0, head.size()), head) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(Settings().find("Broadcast = 0\r\n"), std::string::npos) << Settings();
}

// A server that refuses the password: the "Broadcasting error" box and
// broadcasting off; the password appears nowhere.
TEST_F(PlayerProgramTest, BroadcastWithAWrongPassword) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  ASSERT_NO_FATAL_FAILURE(WithLame());
  audio_test::IcecastServer server;
  ASSERT_TRUE(server.Start()) << server.Failure();
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 121, 122});
  WriteBroadcastSettings("127.0.0.1:" + std::to_string(server.HttpPort()) + "/live", "not-the-secret-77");
  const std::string head =
      "error\tBroadcasting error\tBroadcasting failed. Please check your broadcasting settings.\t";
  EXPECT_TRUE(RunsUntil({}, [&] { return Refused(head); }));
  const std::string log = DialogLog();
  EXPECT_EQ(log.substr(0, head.size()), head) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(log.find("not-the-secret-77"), std::string::npos);
  EXPECT_NE(Settings().find("Broadcast = 0\r\n"), std::string::npos) << Settings();
}

// The right password: the program connects at its start and the server takes
// the first song's title while the mix waits for "Play" (a source without
// data yet is not listed in the status, so the server's log tells).
TEST_F(PlayerProgramTest, BroadcastConnectsAndShowsTheTitle) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  ASSERT_NO_FATAL_FAILURE(WithLame());
  audio_test::IcecastServer server;
  ASSERT_TRUE(server.Start()) << server.Failure();
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 121, 122});
  WriteBroadcastSettings("127.0.0.1:" + std::to_string(server.HttpPort()) + "/live",
                         audio_test::IcecastServer::kPassword);
  const std::string title = "Metadata on mountpoint /live changed to \"A - T\"";
  EXPECT_TRUE(RunsUntil({}, [&] { return server.Log().find(title) != std::string::npos; })) << server.Log();
  EXPECT_EQ(DialogLog(), "");
  EXPECT_NE(Settings().find("Broadcast = 1"), std::string::npos);
}

// A server that takes the connection and never answers does not hold up the
// start: the window's first status tick writes now_playing.xml while the
// connection still waits, before it gives up (10 s) and its box comes; then
// broadcasting is off. What is checked is the order of the two, not how long
// the start took.
TEST_F(PlayerProgramTest, AServerThatNeverAnswersDoesNotHoldUpTheStart) {
  if (!WithAudioEngine()) GTEST_SKIP() << "the audio engine is not built";
  ASSERT_NO_FATAL_FAILURE(WithLame());
  const test_support::SilentPort hole;
  ASSERT_NE(hole.Port(), 0);
  WriteConfig((dir_ / "music").string());
  WriteSongs({120, 121, 122});
  WriteBroadcastSettings("127.0.0.1:" + std::to_string(hole.Port()) + "/live", "pw");
  const test_support::ProgramEnvironment env(dir_ / "dialogs.log");
  os::ChildProcess child;
  ASSERT_TRUE(child.Start({program_.string()}));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // The dialog log is read after the file is found, so a box it does not
  // hold yet came after the file.
  bool started = false;
  std::string dialogsWhenStarted;
  while (child.Running() && !started && std::chrono::steady_clock::now() < limit) {
    started = Started();
    if (started) {
      dialogsWhenStarted = DialogLog();
    } else {
      ::usleep(50 * 1000);
    }
  }
  EXPECT_TRUE(started);
  EXPECT_EQ(dialogsWhenStarted, "") << "the box came first: the start waited for the connection";
  const std::string box =
      "error\tBroadcasting error\tBroadcasting failed. Please check your broadcasting settings.\t";
  // Broadcasting is switched off only after the box is answered, so wait for
  // the settings file too before the player is ended.
  while (child.Running() && !Refused(box) && std::chrono::steady_clock::now() < limit) ::usleep(100 * 1000);
  EXPECT_TRUE(child.Running());
  child.Kill();
  child.Wait();
  EXPECT_NE(DialogLog().find(box), std::string::npos) << DialogLog();
  EXPECT_NE(Settings().find("Broadcast = 0\r\n"), std::string::npos) << Settings();
}

}  // namespace
