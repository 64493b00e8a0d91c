// "Save" in the main window, driven through the dialog hook on a short
// generated mix played by the real audio engine (dummy output) and the real
// lame: the MP3 and its play log, the progress label, the refused file type,
// a missing encoder, and playback afterwards.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "platform/os/process.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/mix/render_mix.h"
#include "player/on_air/play_log.h"
#include "player/program/command_line.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_database.h"
#include "player/windows/main_window.h"
#include "player/windows/render_window.h"
#include "tests/player/live_player.h"
#include "tests/player/mix_collection.h"
#include "tests/support/pipe_watch.h"
#include "tests/support/process_census.h"
#include "tools/demo_collection/demo_collection.h"

namespace gui::detail {
void ResetDialogScript();
}

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

uint32_t Mixer() {
  auto lock = LockEngine();
  return MixerHandle;
}

// OwnMountNamespace: from now on the calling thread (the GUI thread, which
// starts the encoder) has mounts of its own, which nobody else sees and which
// end with the process; false where this process may not have them.
bool OwnMountNamespace() {
  static const bool own = [] {
    if (::unshare(CLONE_NEWNS) != 0) return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) return true;
    // Nothing may be shared with another namespace, or a mount would show there too.
    std::ifstream info("/proc/self/mountinfo");
    std::string line;
    while (std::getline(info, line)) {
      if (line.find(" shared:") != std::string::npos) return false;
    }
    return true;
  }();
  return own;
}

class RenderWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!AudioEngineBuilt()) GTEST_SKIP() << "the audio engine is not built";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir_ = fs::path(ORVELLO_TEST_TMP) / "player" /
           (std::string("render.") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    ASSERT_NO_FATAL_FAILURE(MakeMixCollection(dir_.string(), 3, 5, collection_));

    ResetPlayerFor(collection_);
    MixSettings.MixSequence = "1,2,3";
    MixSettings.SavePlaylist = 1;
    ResetPlayLogs();
    SetPlayLogFolder(os::SystemPath(dir_.string() + "/"));
    ASSERT_TRUE(OpenSongDatabase(collection_.data_folder + "database.sqlite"));
    ReadDbBpmBounds();

    ASSERT_NO_FATAL_FAILURE(LoadAudioEngine());
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    started_ = true;

    logPath_ = (dir_ / "dialogs.log").string();
    scriptPath_ = (dir_ / "dialogs.script").string();
    setenv("ORVELLO_UI_LOG", logPath_.c_str(), 1);
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    OpenMainWindowWithNewMix();
  }
  void TearDown() override {
    for (const fs::path& at : mounts_) ::umount2(at.c_str(), MNT_DETACH);
    if (!started_) return;
    setenv("PATH", oldPath_.c_str(), 1);
    unsetenv("ORVELLO_UI_LOG");
    unsetenv("ORVELLO_UI_SCRIPT");
    gui::detail::ResetDialogScript();
    FlushPlayLogs();
    SetPlayLogFolder("");
    ResetPlayLogs();
    StopDeckPreparation();  // no preparation may read the song database as it closes
    gui::CloseWindow(kMainWindow);
    CloseSongDatabase();
    BASS_StreamFree(Mixer());
    BASS_Free();
  }

  // Script: the dialogs' answers, in order.
  void Script(const std::string& lines) {
    std::ofstream(scriptPath_) << lines;
    setenv("ORVELLO_UI_SCRIPT", scriptPath_.c_str(), 1);
    gui::detail::ResetDialogScript();
  }
  std::string DialogLog() { return ReadFile(logPath_); }

  // SmallFileSystem: a file system of `kilobytes` (read-only with `readOnly`)
  // at `at`, seen by the GUI thread and the programs it starts; false where
  // the test cannot make one.
  bool SmallFileSystem(const fs::path& at, int kilobytes, bool readOnly) {
    fs::create_directories(at);
    if (!OwnMountNamespace()) return false;
    const std::string size = "size=" + std::to_string(kilobytes) + "k";
    if (::mount("orvello-test", at.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, size.c_str()) != 0) return false;
    mounts_.push_back(at);
    return true;
  }
  // WriteFailingLame: a "lame" first on PATH whose writes fail beyond a few
  // kilobytes, as on a full disk.
  void WriteFailingLame() {
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    const std::string lame = os::FindProgram("lame").value_or("lame");
    std::ofstream(bin / "lame") << "#!/bin/sh\ntrap '' XFSZ\nulimit -f 64\nexec '" << lame << "' \"$@\"\n";
    fs::permissions(bin / "lame", fs::perms::owner_all);
    setenv("PATH", (bin.string() + ":" + oldPath_).c_str(), 1);
  }

  fs::path dir_;
  std::vector<fs::path> mounts_;
  demo::DemoCollection collection_;
  bool started_ = false;
  std::string logPath_, scriptPath_, oldPath_;
};

TEST_F(RenderWindowTest, SaveRendersTheMixAndPlaybackResumesAtItsFirstSong) {
  if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "no lame program installed";
  const fs::path mp3 = dir_ / "out" / "Night Set.MP3";
  fs::create_directories(mp3.parent_path());
  Script(mp3.string() + "\n");
  const uint32_t playback = Mixer();

  OnSaveMixButton();
  ASSERT_EQ(RenderFlag.load(), 1) << DialogLog();
  EXPECT_FALSE(gui::IsGadgetHidden(kGadgetRecordLabel));
  EXPECT_EQ(gui::GetGadgetText(kGadgetRecordLabel), "\xE2\x96\xA0 Saving (0%), please wait..");
  for (int control : {kGadgetNewMixButton, kGadgetPlayPauseButton, kGadgetPositionBar, kGadgetSaveButton,
                      kGadgetPlaylist}) {
    EXPECT_TRUE(gui::IsGadgetDisabled(control)) << control;
  }
  EXPECT_FALSE(gui::IsGadgetDisabled(kGadgetHelpButton));
  EXPECT_FALSE(gui::IsGadgetDisabled(kGadgetVolumeBar));

  RunRenderBlock();
  EXPECT_EQ(RenderFlag.load(), 0);
  EXPECT_EQ(BusyFlag.load(), 0);
  EXPECT_TRUE(gui::IsGadgetHidden(kGadgetRecordLabel));
  EXPECT_EQ(gui::GetGadgetText(kGadgetRecordLabel), "\xE2\x96\xA0 Saving, please wait..)");
  EXPECT_EQ(gui::GetGadgetText(kGadgetPlayPauseButton), "Play");
  for (int control : {kGadgetNewMixButton, kGadgetPlayPauseButton, kGadgetPositionBar, kGadgetSaveButton}) {
    EXPECT_FALSE(gui::IsGadgetDisabled(control)) << control;
  }
  EXPECT_TRUE(RenderFileName.empty());

  // The file decodes to the three songs' mix: some seconds of audio.
  const HSTREAM decoded = BASS_StreamCreateFile(FALSE, mp3.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
  ASSERT_NE(decoded, 0u);
  EXPECT_GT(BASS_ChannelBytes2Seconds(decoded, BASS_ChannelGetLength(decoded, BASS_POS_BYTE)), 5.0);
  BASS_StreamFree(decoded);

  // The render has its own log pair, named after the file, with all three
  // songs; the playback mix after it starts a pair of its own.
  FlushPlayLogs();
  int renderLogs = 0, playbackLogs = 0;
  std::string renderLog;
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "playlists")) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    if (name.starts_with("Night Set_") && !name.ends_with("_mixcloud.txt")) {
      ++renderLogs;
      renderLog = ReadFile(e.path());
    } else if (!name.starts_with("Night Set_") && !name.ends_with("_mixcloud.txt")) {
      ++playbackLogs;
    }
  }
  EXPECT_EQ(renderLogs, 1);
  EXPECT_EQ(playbackLogs, 2);  // the mix before the render and the one after it
  EXPECT_NE(renderLog.find("ID 000001"), std::string::npos) << renderLog;
  EXPECT_NE(renderLog.find("ID 000003"), std::string::npos) << renderLog;

  // Playback: a new mixer at the first song, which plays.
  const uint32_t after = Mixer();
  EXPECT_NE(after, playback);
  EXPECT_EQ(SelectedPlaylistRow(), 0);
  OnPlayPauseButton();
  EXPECT_EQ(BASS_ChannelIsActive(after), BASS_ACTIVE_PLAYING);
  OnPlayPauseButton();
}

TEST_F(RenderWindowTest, AWrongFileTypeAndAMissingEncoderChangeNothing) {
  Script((dir_ / "mix.wav").string() + "\nok\n" + (dir_ / "mix.mp3").string() + "\nok\n");
  setenv("PATH", (dir_ / "no-programs-here").c_str(), 1);
  const uint32_t playback = Mixer();
  OnSaveMixButton();
  OnSaveMixButton();
  const std::string log = DialogLog();
  EXPECT_NE(log.find("error\tInvalid file type\tFile must be saved with mp3 extension.\tok\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("error\tEncoding error\tEncoding failed. Please check if Lame is installed.\tok\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(RenderFlag.load(), 0);
  EXPECT_TRUE(gui::IsGadgetHidden(kGadgetRecordLabel));
  EXPECT_FALSE(gui::IsGadgetDisabled(kGadgetSaveButton));
  ASSERT_EQ(Mixer(), playback);
  OnPlayPauseButton();
  EXPECT_EQ(BASS_ChannelIsActive(playback), BASS_ACTIVE_PLAYING);
  OnPlayPauseButton();
}

TEST_F(RenderWindowTest, TheDialogOffersADatedNameInTheMixesFolder) {
  Script("cancel\n");
  OnSaveMixButton();
  EXPECT_TRUE(fs::is_directory(os::NativePath(AppFolder() + "mixes")));
  const std::string log = DialogLog();
  const std::string head = "save\tPlease choose file to save\t" + AppFolder() + "mixes\\mix_";
  ASSERT_EQ(log.substr(0, head.size()), head) << log;
  // "2018-12-04_21-05-09.mp3\tcancel\n" after the head.
  const std::string rest = log.substr(head.size());
  ASSERT_EQ(rest.size(), 19u + 4 + 8) << rest;
  for (size_t i : {4u, 7u}) EXPECT_EQ(rest[i], '-') << rest;
  EXPECT_EQ(rest[10], '_') << rest;
  EXPECT_EQ(rest.substr(19), ".mp3\tcancel\n");
  EXPECT_EQ(RenderFlag.load(), 0);
}

// What keeps the encoder from writing the chosen file is said before it
// starts, and nothing changes: a missing folder, a folder that cannot be
// written, a name too long, a folder in the file's place.
TEST_F(RenderWindowTest, SaveSaysWhatIsWrongWithTheTarget) {
  if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "no lame program installed";
  const fs::path locked = dir_ / "locked";
  bool lockedMade = false;
  if (::geteuid() != 0) {
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    lockedMade = true;
  } else {
    lockedMade = SmallFileSystem(locked, 64, true);
  }
  fs::create_directories(dir_ / "taken.mp3");
  ASSERT_TRUE(test_support::MakePipe(dir_ / "pipe.mp3"));
  const std::string native = os::NativePath(os::SystemPath(dir_.string()));
  struct Case {
    const char* what;
    fs::path file;
    std::string text;
  } cases[] = {
      {"missing folder", dir_ / "no such folder" / "mix.mp3",
       "The folder " + native + "/no such folder/ does not exist."},
      {"folder that cannot be written", locked / "mix.mp3",
       "No file can be written in the folder " + native + "/locked/. Please choose another folder."},
      {"name of 300 bytes", dir_ / (std::string(296, 'n') + ".mp3"),
       "The file name is too long. Please choose a shorter name."},
      {"a folder in its place", dir_ / "taken.mp3", native + "/taken.mp3 is a folder. Please choose a file name."},
      {"a named pipe in its place", dir_ / "pipe.mp3", native + "/pipe.mp3 is not a file that can be written."},
  };
  const uint32_t playback = Mixer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.file.parent_path() == locked && !lockedMade) continue;
    fs::remove(logPath_);
    Script(c.file.string() + "\nok\n");
    EXPECT_TRUE(test_support::EndsWithoutThePipe(dir_ / "pipe.mp3", [] { OnSaveMixButton(); }));
    const std::string log = DialogLog();  // the save dialog, then the box
    EXPECT_EQ(log.substr(log.find('\n') + 1), "error\tCannot save mix\t" + c.text + "\tok\n") << log;
    EXPECT_EQ(RenderFlag.load(), 0);
    EXPECT_EQ(Mixer(), playback);
    EXPECT_EQ(test_support::CountChildPrograms("lame"), 0);
    std::error_code ec;
    EXPECT_FALSE(fs::is_regular_file(c.file, ec));
  }
  OnPlayPauseButton();
  EXPECT_EQ(BASS_ChannelIsActive(playback), BASS_ACTIVE_PLAYING);
  OnPlayPauseButton();
}

// A named pipe put in the file's place after that check: LAME waits to open
// it, so the file never appears; the start gives up, the encoder's stop ends
// LAME after its grace, and nothing changes.
TEST_F(RenderWindowTest, ANamedPipeInTheFilesPlaceAfterTheCheckEndsTheStart) {
  if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "no lame program installed";
  const fs::path pipe = dir_ / "late.mp3";
  ASSERT_TRUE(test_support::MakePipe(pipe));
  const uint32_t playback = Mixer();
  bool started = true;
  EXPECT_TRUE(test_support::EndsWithoutThePipe(pipe, [&] { started = StartRender(os::SystemPath(pipe.string())); }));
  EXPECT_FALSE(started);
  EXPECT_EQ(RenderFlag.load(), 0);
  EXPECT_EQ(Mixer(), playback);
  EXPECT_EQ(test_support::CountChildPrograms("lame"), 0);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// A disk that fills during the render: the encoder dies before the end of
// the mix; the render says so and that the file is incomplete, and playback
// stands prepared again.
TEST_F(RenderWindowTest, AFullDiskGivesAnEncodingErrorThatSaysTheFileIsIncomplete) {
  if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "no lame program installed";
  const fs::path small = dir_ / "small";
  if (!SmallFileSystem(small, 64, false)) WriteFailingLame();  // else a write that fails
  const fs::path mp3 = small / "mix.mp3";
  Script(mp3.string() + "\nok\n");
  OnSaveMixButton();
  ASSERT_EQ(RenderFlag.load(), 1) << DialogLog();
  RunRenderBlock();
  const std::string log = DialogLog();
  const std::string box = "error\tEncoding error\tEncoding failed before the end of the mix: the file " +
                          os::NativePath(os::SystemPath(mp3.string())) +
                          " is incomplete. Please check that the disk has enough free space.\tok\n";
  EXPECT_NE(log.find(box), std::string::npos) << log;
  EXPECT_EQ(RenderFlag.load(), 0);
  EXPECT_EQ(test_support::CountChildPrograms("lame"), 0);
  EXPECT_EQ(gui::GetGadgetText(kGadgetPlayPauseButton), "Play");
  EXPECT_EQ(SelectedPlaylistRow(), 0);
  const uint32_t after = Mixer();
  OnPlayPauseButton();
  EXPECT_EQ(BASS_ChannelIsActive(after), BASS_ACTIVE_PLAYING);
  OnPlayPauseButton();
}

}  // namespace
