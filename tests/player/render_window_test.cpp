// "Save" in the main window, driven through the dialog hook on a short
// generated mix played by the real audio engine (dummy output) and the real
// lame: the MP3 and its play log, the progress label, the refused file type,
// a missing encoder, and playback afterwards.
#include <gtest/gtest.h>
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
#include "player/command_line.h"
#include "player/deck_preparation.h"
#include "player/main_window.h"
#include "player/mix_settings.h"
#include "player/new_mix.h"
#include "player/play_log.h"
#include "player/player_startup.h"
#include "player/player_state.h"
#include "player/render_mix.h"
#include "player/song_database.h"
#include "player/transition_hooks.h"
#include "tests/player/live_player.h"
#include "tests/player/mix_collection.h"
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

  fs::path dir_;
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

}  // namespace
