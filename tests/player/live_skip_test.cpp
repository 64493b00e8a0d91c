// A playlist jump while the mix plays, through the real audio engine (dummy
// output), to a row whose song's skip range begins at its intro end: the
// jump starts the song right there, and the skip is taken.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/audio_library.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/deck_preparation.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/song_database.h"
#include "player/windows/main_window.h"
#include "player/windows/playlist_lists.h"
#include "tests/player/live_player.h"
#include "tests/player/mix_collection.h"
#include "tools/demo_collection/music_row.h"

namespace {

// HeardSeconds: where the device plays `stream` now, in seconds of its song.
double HeardSeconds(uint32_t stream) {
  const QWORD bytes = BASS_Mixer_ChannelGetPosition(stream, BASS_POS_BYTE);
  return bytes == static_cast<QWORD>(-1) ? -1 : BASS_ChannelBytes2Seconds(stream, bytes);
}

TEST(LiveSkip, JumpTakesASkipThatBeginsAtTheIntroEnd) {
  if (!AudioEngineBuilt()) GTEST_SKIP() << "the audio engine is not built";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::filesystem::path dir = LiveTestFolder("skip");
  demo::DemoCollection collection;
  ASSERT_NO_FATAL_FAILURE(MakeMixCollection(dir.string(), 4, 3, collection));
  // Song 3 skips the first four beats of its body, from its intro end on.
  const demo::SongPlan& plan = collection.songs[2];
  const std::string database = collection.data_folder + "database.sqlite";
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(database, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(db.Exec("UPDATE music SET skipstart='" + demo::StoredTime(plan.BeatTicks(plan.intro_end)) +
                        "', skipend='" + demo::StoredTime(plan.BeatTicks(plan.intro_end + 4)) + "' WHERE id=3"));
  }

  ResetPlayerFor(collection);
  MixSettings.MixSequence = "1,2,3,4";
  MixSettings.Shorten = 0;  // always
  ASSERT_TRUE(OpenSongDatabase(database));
  ReadDbBpmBounds();
  ASSERT_NO_FATAL_FAILURE(LoadAudioEngine());
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  BASS_SetConfig(BASS_CONFIG_UPDATEPERIOD, 5);
  OpenMainWindowWithNewMix();
  OnPlayPauseButton();

  gui::SetGadgetState(kGadgetPlaylist, 2);
  OnPlaylistRowChange(gui::kTypeChange);
  ASSERT_EQ(LivePos(), 2);
  const SongRecord song = LiveDeck(true);
  ASSERT_EQ(song.id, 3);
  const double skipBegin = static_cast<double>(plan.BeatTicks(plan.intro_end)) / 10000;
  const double skipEnd = static_cast<double>(plan.BeatTicks(plan.intro_end + 4)) / 10000;
  // Once the device has played a little of the song, it has either jumped the
  // skip (the heard position, an estimate near a jump, lies about its end)
  // or is still just past its begin.
  double heard = -1;
  ASSERT_TRUE(KeepGuiBusy(60000, [&] {
    heard = HeardSeconds(song.channel);
    return heard > skipBegin + 0.25;
  }));
  EXPECT_GT(heard, (skipBegin + skipEnd) / 2) << "the skip from " << skipBegin << " s was played";

  OnPlayPauseButton();
  StopDeckPreparation();
  gui::CloseWindow(kMainWindow);
  CloseSongDatabase();
  BASS_StreamFree(LiveMixer());
  BASS_Free();
}

}  // namespace
