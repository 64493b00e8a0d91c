#include "tests/player/live_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/time_text.h"
#include "common/ui_scaling.h"
#include "platform/os/native_path.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/mix/transition_state.h"
#include "player/program/command_line.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_building.h"
#include "player/windows/main_window.h"
#include "player/windows/playlist_lists.h"

namespace {

constexpr const char* kLibraries[] = {"bass.dll", "bassmix.dll", "bassenc.dll", "bass_fx.dll"};

}  // namespace

std::string AudioLibraryFolder() { return os::SystemPath(ORVELLO_BIN_DIR) + "\\un4seen\\"; }

bool AudioEngineBuilt() {
  const std::string audio = AudioLibraryFolder();
  for (const char* lib : kLibraries) {
    if (!std::filesystem::exists(os::NativePath(audio + lib))) return false;
  }
  return true;
}

std::filesystem::path LiveTestFolder(const std::string& prefix) {
  const std::filesystem::path dir =
      std::filesystem::path(ORVELLO_TEST_TMP) / "player" / (prefix + "." + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

void ResetPlayerFor(const demo::DemoCollection& collection) {
  ResetPlayerState();
  ResetPathConfig();
  PlayerCommandLine.clear();
  PathConfig.MusicPath = collection.roots.music;
  PathConfig.SleevesPath = collection.roots.sleeves;
  MixSettings = MixSettingsAtStartup();
  // These tests follow the mix through its transitions; on a test machine
  // loaded far beyond a player's, the background preparation can be later
  // than the mix point's short wait, and the song would rightly play on
  // without the transition the test steps through.
  SetMixPointWait(std::chrono::minutes(1));
}

void LoadAudioEngine() {
  static bool loaded = false;
  if (loaded) return;
  const std::string audio = AudioLibraryFolder();
  ASSERT_EQ(LoadBassLibrary(audio + "bass.dll"), 1);
  ASSERT_EQ(LoadBassMixLibrary(audio + "bassmix.dll"), 1);
  ASSERT_EQ(LoadBassEncLibrary(audio + "bassenc.dll"), 1);
  ASSERT_EQ(LoadBassFxLibrary(audio + "bass_fx.dll"), 1);
  loaded = true;
}

void OpenMainWindowWithNewMix() {
  ResetScaleFactors();
  SetWindowScale(1, 1, 1, 1);
  SetGadgetScale(1, 1, 1, 0.9f, 1);
  CreateMainWindow();
  StartNewMix();
  RefreshPlaylistLists();
}

void ToMixPoint() {
  const SongRecord current = LiveDeck(true);
  BASS_Mixer_ChannelSetPosition(current.channel, BASS_ChannelSeconds2Bytes(current.channel, current.breakstart - 0.2),
                                BASS_POS_BYTE);
  // The mix point itself, not just MixingFlag: an incoming song with an intro
  // prestart sets that at its pre-roll, which the mixing thread may still
  // reach in the block it mixed before the move above, and a caller that
  // moves the song on from there would jump over its mix point.
  const uint32_t stream = current.channel;
  ASSERT_TRUE(KeepGuiBusy(kPatienceMs, [stream] {
    auto lock = LockEngine();
    return MixedOutStream == stream && MixingFlag.load() == 1;
  }));
}

void ToSongEnd() {
  const int64_t row = LivePos();
  const SongRecord current = LiveDeck(true);
  const double end = current.breakend + current.breakcontinue - 0.025;
  const bool loop = !current.breakloopstart.empty() && !current.breakloopend.empty();
  const auto passesDone = [] {
    auto lock = LockEngine();
    return BreakLoopCount;
  };
  // A loaded machine may take a while for each pass, seconds under the thread
  // sanitizer; three minutes are enough for 31 of them. The wait ends as soon
  // as the song end is over.
  const int64_t until = os::SteadyMillis() + 180000;
  while (LivePos() == row && os::SteadyMillis() < until) {
    const int64_t passes = passesDone();
    // The song end waits for every pass of a break loop: each is played from
    // just before the loop's end.
    const double to = loop && passes < current.breaklooprepeat ? ParseTime(current.breakloopend) - 0.2 : end - 0.2;
    BASS_Mixer_ChannelSetPosition(current.channel, BASS_ChannelSeconds2Bytes(current.channel, to), BASS_POS_BYTE);
    KeepGuiBusy(2000, [row, passes, &passesDone] { return LivePos() != row || passesDone() != passes; });
  }
  ASSERT_EQ(LivePos(), row + 1);
  ASSERT_TRUE(KeepGuiBusy(kPatienceMs, [] { return MixingFlag.load() == 0; }));
}
