// An endless mix through the real audio engine (dummy output): the mix
// reaches the playlist's reserved row, and the status tick rebuilds the
// playlist from it while its song plays on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/time_text.h"
#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "platform/os/clock.h"
#include "platform/os/native_path.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/on_air/status_tick.h"
#include "player/program/command_line.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_building.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_database.h"
#include "player/windows/main_window.h"
#include "player/windows/playlist_lists.h"
#include "tests/player/live_player.h"
#include "tests/player/mix_collection.h"

namespace {

TEST(EndlessMix, ReservedRowRebuildsThePlaylistAndPlaysOn) {
  if (!AudioEngineBuilt()) GTEST_SKIP() << "the audio engine is not built";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::filesystem::path dir = LiveTestFolder("endless");
  demo::DemoCollection collection;
  ASSERT_NO_FATAL_FAILURE(MakeMixCollection(dir.string(), 6, 11, collection));

  ResetPlayerFor(collection);
  MixSettings.LastSongsToIgnore = 0;
  MixSettings.BpmRange = 50;
  MixSettings.Shorten = 2;
  ASSERT_TRUE(OpenSongDatabase(collection.data_folder + "database.sqlite"));
  ReadDbBpmBounds();
  ASSERT_NO_FATAL_FAILURE(LoadAudioEngine());
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  BASS_SetConfig(BASS_CONFIG_UPDATEPERIOD, 5);
  OpenMainWindowWithNewMix();
  ASSERT_EQ(PlaylistTableRowCount(), kMaxPlaylistRows);
  OnPlayPauseButton();
  UpdatePlayerStatus();
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }

  // From the row before the reserved one into the reserved row.
  gui::SetGadgetState(kGadgetPlaylist, kReservedPlaylistRow - 1);
  OnPlaylistRowChange(gui::kTypeChange);
  ASSERT_EQ(LivePos(), kReservedPlaylistRow - 1);
  ASSERT_NO_FATAL_FAILURE(ToMixPoint());
  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  ASSERT_EQ(LivePos(), kReservedPlaylistRow);
  ASSERT_EQ(RegenerateFlag.load(), 1);
  const SongRecord reserved = LiveDeck(true);
  int64_t reservedId = 0;
  {
    auto lock = LockEngine();
    reservedId = PlaylistIds[static_cast<size_t>(kReservedPlaylistRow)];
  }
  const std::string reservedSong = PlaylistCell(kReservedPlaylistRow, kColSong);

  // The song is new to the tick once its song end is over.
  ASSERT_TRUE(KeepGuiBusy(kPatienceMs, [] { return NewSongFlag.load() == 1; }));
  UpdatePlayerStatus();
  RefreshPlaylistLists();
  EXPECT_EQ(RegenerateFlag.load(), 0);
  EXPECT_EQ(RegeneratedFlag.load(), 1);
  EXPECT_EQ(LivePos(), 0);
  EXPECT_EQ(PlaylistTableRowCount(), kMaxPlaylistRows);
  EXPECT_EQ(PlaylistCell(0, kColNo), "001");
  EXPECT_EQ(gui::GetGadgetItemText(kGadgetPlaylist, 0, 0), "001");
  EXPECT_EQ(PlaylistCell(0, kColSong), reservedSong);
  EXPECT_EQ(SelectedPlaylistRow(), 0);
  const SongRecord playing = LiveDeck(true);
  EXPECT_EQ(playing.id, reserved.id);
  EXPECT_EQ(playing.channel, reserved.channel) << "the song must play on from its own stream";
  EXPECT_EQ(BASS_ChannelIsActive(playing.channel), BASS_ACTIVE_PLAYING);
  EXPECT_NE(BASS_Mixer_ChannelGetPosition(playing.channel, BASS_POS_BYTE), QWORD(-1));
  EXPECT_EQ(BASS_ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
  {
    auto lock = LockEngine();
    EXPECT_EQ(PlaylistIds[0], reservedId);
    EXPECT_EQ(Decks[static_cast<size_t>(NextDeck)].id, PlaylistIds[1]);
  }
  EXPECT_NE(LiveDeck(false).channel, 0u);
  EXPECT_EQ(gui::GetGadgetAttribute(kGadgetPositionBar, gui::Attribute::kMinimum), 0);

  // The rebuilt playlist's first transition runs like every other one.
  ASSERT_NO_FATAL_FAILURE(ToMixPoint());
  EXPECT_NE(BASS_Mixer_ChannelGetPosition(LiveDeck(false).channel, BASS_POS_BYTE), QWORD(-1)) << "incoming song plugged";
  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  EXPECT_EQ(LivePos(), 1);
  {
    auto lock = LockEngine();
    EXPECT_EQ(Decks[static_cast<size_t>(CurrentDeck)].id, PlaylistIds[1]);
  }

  OnPlayPauseButton();
  // As the player's close does: no preparation may read the song database
  // while it closes, nor when the process ends.
  StopDeckPreparation();
  gui::CloseWindow(kMainWindow);
  CloseSongDatabase();
  BASS_StreamFree(mixer);
  BASS_Free();
  std::filesystem::remove_all(dir);
}

}  // namespace
