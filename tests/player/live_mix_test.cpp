// A generated demo collection played through the real audio engine (dummy
// output) while the main window reads and changes the mix: the new mix, Play,
// a playlist jump, and a song end on the mixing thread while the GUI thread
// keeps reading the playlist and the decks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "platform/os/clock.h"
#include "platform/os/native_path.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/program/command_line.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_rows.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_database.h"
#include "player/windows/main_window.h"
#include "player/windows/playlist_lists.h"
#include "tests/player/live_player.h"
#include "tests/player/mix_collection.h"
#include "tools/demo_collection/demo_collection.h"

namespace {

SongRecord Deck(bool current) {
  auto lock = LockEngine();
  return Decks[static_cast<size_t>(current ? CurrentDeck : NextDeck)];
}

int64_t Pos() {
  auto lock = LockEngine();
  return PlaylistPos;
}

// Runs the GUI side for `ms`, or until `done` holds: events, list refreshes
// and reads of the shared state, as the main loop and the status tick do.
template <typename Done>
bool KeepGuiBusy(int64_t ms, Done done) {
  const int64_t until = os::SteadyMillis() + ms;
  while (os::SteadyMillis() < until) {
    while (gui::PollEvent() != gui::kEventNone) {
    }
    RefreshPlaylistLists();
    (void)PlaylistCell(Pos(), kColSamplerate);
    (void)Deck(true).path;
    if (done()) return true;
    os::SleepMillis(5);
  }
  return done();
}

TEST(LiveMix, PlaysJumpsAndHandsOverWhileTheWindowReads) {
  if (!AudioEngineBuilt()) GTEST_SKIP() << "the audio engine is not built";
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  const std::filesystem::path dir = LiveTestFolder("live");
  demo::DemoCollection collection;
  ASSERT_NO_FATAL_FAILURE(MakeMixCollection(dir.string(), 6, 3, collection));

  ResetPlayerFor(collection);
  MixSettings.MixSequence = "1,2,3,4,5,6";
  ASSERT_TRUE(OpenSongDatabase(collection.data_folder + "database.sqlite"));
  ReadDbBpmBounds();

  ASSERT_NO_FATAL_FAILURE(LoadAudioEngine());
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  BASS_SetConfig(BASS_CONFIG_UPDATEPERIOD, 5);

  OpenMainWindowWithNewMix();
  ASSERT_EQ(PlaylistTableRowCount(), 6);
  EXPECT_EQ(gui::CountGadgetItems(kGadgetPlaylist), 6);
  // The last row plays to the end of its file.
  const demo::SongPlan& last = collection.songs[5];
  EXPECT_EQ(PlaylistCell(5, kColTime),
            FormatMinSec(static_cast<double>(last.LengthFrames()) / 44100.0 - PlaylistCellDouble(5, kColIntroEnd)));
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  EXPECT_NE(BASS_ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);

  OnPlayPauseButton();
  EXPECT_EQ(BASS_ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
  KeepGuiBusy(200, [] { return false; });

  // Jump while playing to a row whose song has no break loop (a loop would
  // hold the song end back until its repeats are played): that song from
  // its intro end, the next row's song waiting.
  int row = 1;
  while (row < 4 && collection.songs[static_cast<size_t>(row)].break_loop.Exists()) ++row;
  gui::SetGadgetState(kGadgetPlaylist, row);
  OnPlaylistRowChange(gui::kTypeChange);
  EXPECT_EQ(Pos(), row);
  SongRecord current = Deck(true);
  EXPECT_EQ(current.id, row + 1);
  EXPECT_EQ(Deck(false).id, row + 2);
  EXPECT_EQ(BASS_ChannelIsActive(mixer), BASS_ACTIVE_PLAYING);
  KeepGuiBusy(100, [] { return false; });
  const QWORD introEnd = BASS_ChannelSeconds2Bytes(current.channel, current.introend);
  EXPECT_GE(BASS_Mixer_ChannelGetPosition(current.channel, BASS_POS_BYTE), introEnd);

  // Close to the mix point, then close to the song end: the mixing thread
  // hands over to the next row's song and loads the one after, while this thread keeps reading.
  BASS_Mixer_ChannelSetPosition(current.channel, BASS_ChannelSeconds2Bytes(current.channel, current.breakstart - 0.2),
                                BASS_POS_BYTE);
  ASSERT_TRUE(KeepGuiBusy(kPatienceMs, [] { return MixingFlag.load() == 1; }));
  const double end = current.breakend + current.breakcontinue - 0.025;
  BASS_Mixer_ChannelSetPosition(current.channel, BASS_ChannelSeconds2Bytes(current.channel, end - 0.2),
                                BASS_POS_BYTE);
  ASSERT_TRUE(KeepGuiBusy(kPatienceMs, [row] { return Pos() == row + 1; }));
  KeepGuiBusy(100, [] { return MixingFlag.load() == 0; });
  WaitForDeckPreparation();  // the following song loads off the mixing thread
  EXPECT_EQ(Deck(true).id, row + 2);
  EXPECT_EQ(Deck(false).id, row + 3);
  EXPECT_NE(Deck(false).channel, 0u);
  EXPECT_EQ(NewSongFlag.load(), 1);

  OnPlayPauseButton();
  EXPECT_EQ(BASS_ChannelIsActive(mixer), BASS_ACTIVE_PAUSED);
  // As the player's close does: no preparation may read the song database
  // while it closes, nor when the process ends.
  StopDeckPreparation();
  gui::CloseWindow(kMainWindow);
  CloseSongDatabase();
  BASS_StreamFree(mixer);
  BASS_Free();
}

}  // namespace
