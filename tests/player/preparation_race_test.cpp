// The deck preparation held back on its thread after a song end, through the
// real audio engine (dummy output), while the GUI thread does what could meet
// it half done: Apply in "New mix" reads the settings anew, the endless mix
// rebuilds its playlist at the reserved row, the status tick publishes the
// new song. Each waits for the preparation (or is held off until it has
// finished), so the preparation never sees the new settings or the rebuilt
// rows, and the tick never publishes from a next deck still being loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "common/audio_library.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/playlist_regeneration.h"
#include "player/mix/transition_engine.h"
#include "player/on_air/status_tick.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/settings/settings_window.h"
#include "player/songs/playlist_building.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_database.h"
#include "player/windows/main_window.h"
#include "tests/player/live_player.h"
#include "tests/player/mix_collection.h"
#include "tests/support/held_preparation.h"

namespace {

using namespace std::chrono_literals;

// MixPointWatch: the mix points armed on each stream and not removed since
// the last Reset, seen through wrappers of the engine's sync calls. Installed
// once, before the engine starts its mixing thread, and kept: entries that
// the mixing thread reads must not change under it.
class MixPointWatch {
 public:
  static void InstallOnce() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    realSet_ = BASS_Mixer_ChannelSetSync;
    realRemove_ = BASS_Mixer_ChannelRemoveSync;
    BASS_Mixer_ChannelSetSync = &SetSync;
    BASS_Mixer_ChannelRemoveSync = &RemoveSync;
  }
  static void Reset() {
    std::lock_guard<std::mutex> lock(Mutex());
    Armed().clear();
  }
  // ArmedOn: mix points armed on `stream` and still set.
  static size_t ArmedOn(uint32_t stream) {
    std::lock_guard<std::mutex> lock(Mutex());
    auto it = Armed().find(stream);
    return it == Armed().end() ? 0 : it->second.size();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::map<uint32_t, std::set<HSYNC>>& Armed() {
    static std::map<uint32_t, std::set<HSYNC>> armed;
    return armed;
  }
  static HSYNC SetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
    const HSYNC sync = realSet_(handle, type, param, proc, user);
    if (sync != 0 && proc == &OnMixPointSync) {
      std::lock_guard<std::mutex> lock(Mutex());
      Armed()[handle].insert(sync);
    }
    return sync;
  }
  static BOOL RemoveSync(DWORD handle, HSYNC sync) {
    const BOOL removed = realRemove_(handle, sync);
    if (removed) {
      std::lock_guard<std::mutex> lock(Mutex());
      Armed()[handle].erase(sync);
    }
    return removed;
  }
  static inline BASS_Mixer_ChannelSetSync_Proc* realSet_ = nullptr;
  static inline BASS_Mixer_ChannelRemoveSync_Proc* realRemove_ = nullptr;
};

class PreparationRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!AudioEngineBuilt()) GTEST_SKIP() << "the audio engine is not built";
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    dir_ = LiveTestFolder("race");
    ASSERT_NO_FATAL_FAILURE(MakeMixCollection(dir_.string(), 8, 5, collection_));
    ResetPlayerFor(collection_);
    ASSERT_TRUE(OpenSongDatabase(collection_.data_folder + "database.sqlite"));
    ReadDbBpmBounds();
    ASSERT_NO_FATAL_FAILURE(LoadAudioEngine());
    MixPointWatch::InstallOnce();
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
    BASS_SetConfig(BASS_CONFIG_UPDATEPERIOD, 5);
    started_ = true;
  }
  void TearDown() override {
    if (!started_) return;
    if (SettingsWindowNumber() >= 0) CloseSettingsWindow();
    SetSettingsWindowFile("");
    // As the player's close does: no preparation reads the song database
    // while it closes.
    StopDeckPreparation();
    gui::CloseWindow(kMainWindow);
    CloseSongDatabase();
    BASS_StreamFree(Mixer());
    BASS_Free();
    std::filesystem::remove_all(dir_);
  }
  static uint32_t Mixer() {
    auto lock = LockEngine();
    return MixerHandle;
  }
  // StartPlaying: the main window with a new mix of the settings as they
  // stand, playing, its first song published.
  void StartPlaying() {
    OpenMainWindowWithNewMix();
    OnPlayPauseButton();
    UpdatePlayerStatus();
  }
  // SongWithOtherPrestart: a song of the collection whose intro prestart
  // differs from that of song `other`; 0 when there is none.
  int SongWithOtherPrestart(int other) const {
    const auto prestart = [this](int id) {
      const demo::SongPlan& s = collection_.songs[static_cast<size_t>(id - 1)];
      return s.prestart_beats * s.period_ticks;
    };
    for (int id = 1; id <= static_cast<int>(collection_.songs.size()); ++id) {
      if (prestart(id) != prestart(other)) return id;
    }
    return 0;
  }

  std::filesystem::path dir_;
  demo::DemoCollection collection_;
  bool started_ = false;
};

// Apply while the preparation after a song end is held: the new settings are
// read only once it has finished, so it picks and loads under the settings
// of the mix it belongs to; the new mix (on the window's defaults, as no
// settings file exists yet) stands at its first song.
TEST_F(PreparationRaceTest, ApplyReadsTheSettingsOnlyAfterThePreparation) {
  MixSettings.MixSequence = "1,2,3,4,5,6";
  MixSettings.JingleInterval = 0;
  SetSettingsWindowFile(os::SystemPath((dir_ / "settings.txt").string()));
  StartPlaying();
  ASSERT_NO_FATAL_FAILURE(ToMixPoint());

  std::atomic<int> intervalSeen{-1};
  HeldPreparation held([&intervalSeen] { intervalSeen = MixSettings.JingleInterval; });
  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  ASSERT_TRUE(held.WaitUntilHeld());

  OnNewMixButton();
  gui::SetGadgetText(kSetJingleInterval, "7");
  const auto applyStarted = std::chrono::steady_clock::now();
  held.ReleaseWhen([applyStarted] { return std::chrono::steady_clock::now() - applyStarted > 300ms; });
  ApplyMixSettings();

  EXPECT_EQ(intervalSeen.load(), 0) << "the preparation saw the settings of the new mix";
  EXPECT_EQ(MixSettings.JingleInterval, 7);
  EXPECT_LT(SettingsWindowNumber(), 0);
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 0);
  EXPECT_EQ(Decks[static_cast<size_t>(CurrentDeck)].id, PlaylistIds[0]);
  EXPECT_EQ(Decks[static_cast<size_t>(NextDeck)].id, PlaylistIds[1]);
}

// The endless mix reaches its reserved row while the preparation of that
// song end is held: the regeneration waits for it, and the reserved song
// gets one transition, armed once.
TEST_F(PreparationRaceTest, RegenerationWaitsForThePreparation) {
  MixSettings.LastSongsToIgnore = 0;
  MixSettings.BpmRange = 50;
  MixSettings.Shorten = 2;
  StartPlaying();
  ASSERT_EQ(PlaylistTableRowCount(), kMaxPlaylistRows);
  gui::SetGadgetState(kGadgetPlaylist, kReservedPlaylistRow - 1);
  OnPlaylistRowChange(gui::kTypeChange);
  ASSERT_NO_FATAL_FAILURE(ToMixPoint());

  MixPointWatch::Reset();
  std::atomic<int> regenerateSeen{-1};
  std::atomic<bool> regenerated{false};
  HeldPreparation held([&regenerateSeen] { regenerateSeen = RegenerateFlag.load(); });
  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  ASSERT_EQ(LivePos(), kReservedPlaylistRow);
  ASSERT_TRUE(held.WaitUntilHeld());

  // Let it go 300 ms into a regeneration that waits for it; a regeneration
  // that does not wait has cleared RegenerateFlag at once, and then the
  // preparation follows only once the rebuilt playlist stands, so the test
  // sees one outcome, not a race of its own.
  const auto start = std::chrono::steady_clock::now();
  held.ReleaseWhen([&regenerated, start] {
    return regenerated.load() || (RegenerateFlag.load() == 1 && std::chrono::steady_clock::now() - start > 300ms);
  });
  RegeneratePlaylist();
  regenerated = true;
  WaitForDeckPreparation();

  EXPECT_EQ(regenerateSeen.load(), 1) << "the playlist was rebuilt while the preparation was under way";
  const SongRecord reserved = LiveDeck(true);
  EXPECT_EQ(MixPointWatch::ArmedOn(reserved.channel), 1u) << "the reserved song's transition armed more than once";
  EXPECT_EQ(LivePos(), 0);
  {
    auto lock = LockEngine();
    EXPECT_EQ(Decks[static_cast<size_t>(NextDeck)].id, PlaylistIds[1]);
  }
  ASSERT_NO_FATAL_FAILURE(ToMixPoint());
  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  EXPECT_EQ(LivePos(), 1);
}

// The status tick after a song end whose preparation is held: as the main
// loop runs it, it is held off (or publishes nothing) until the next deck
// is loaded, so the new song's countdown runs to the next song's pre-roll,
// not to the one of the song that has just ended.
TEST_F(PreparationRaceTest, TickPublishesTheNewSongOnlyFromAReadyNextDeck) {
  // The song that ends and the one after the new song start their intros
  // at different prestarts, so a countdown from the wrong deck shows.
  const int after = SongWithOtherPrestart(1);
  ASSERT_GT(after, 0);
  int middle = 2;
  while (middle == after) ++middle;
  MixSettings.MixSequence = "1," + std::to_string(middle) + "," + std::to_string(after);
  MixSettings.Shorten = 2;  // no skip taken out of the slider
  StartPlaying();
  ASSERT_NO_FATAL_FAILURE(ToMixPoint());

  HeldPreparation held;
  ASSERT_NO_FATAL_FAILURE(ToSongEnd());
  ASSERT_TRUE(held.WaitUntilHeld());
  // The main loop's timer, while the preparation is held.
  for (int tick = 0; tick < 5; ++tick) {
    if (BusyFlag.load() == 0) UpdatePlayerStatus();
    KeepGuiBusy(50, [] { return false; });
  }
  held.Release();
  WaitForDeckPreparation();
  ASSERT_TRUE(KeepGuiBusy(kPatienceMs, [] { return BusyFlag.load() == 0; }));
  UpdatePlayerStatus();

  const SongRecord current = LiveDeck(true), next = LiveDeck(false);
  ASSERT_EQ(current.id, middle);
  ASSERT_EQ(next.id, after);
  EXPECT_EQ(gui::GetGadgetAttribute(kGadgetPositionBar, gui::Attribute::kMaximum),
            static_cast<int64_t>(std::nearbyint(current.breakstart - next.introprefix - 1)));
}

}  // namespace
