// The demo collection under the player's own random mix with the settings of
// a fresh start (an empty settings file: strict combine rules and filters, 20
// songs to ignore, +-2 BPM): the playlist always fills all 999 rows, whichever
// song the mix starts on. Only the rows are made (with empty stand-in files),
// so the full-length plan of the demo command is what is tested; the audio
// engine is the player tests' fake.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "collection/music_table.h"
#include "common/config_file.h"
#include "demo_test_support.h"
#include "fake_audio.h"
#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "platform/os/random.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/new_mix.h"
#include "player/program/command_line.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_building.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_database.h"
#include "player/songs/song_loading.h"
#include "tools/demo_collection/music_row.h"

namespace {

constexpr int64_t kFullPlaylist = 999;

// DemoRows: the song table of the demo command's collection for `seed`
// (default options, full-length songs) in a scratch folder, each song's file
// an empty stand-in. Returns the plans; `music_root` receives the root.
std::vector<demo::SongPlan> DemoRows(uint64_t seed, const std::string& folder, std::string& music_root) {
  demo::PlanOptions options;
  options.seed = seed;
  const std::vector<demo::SongPlan> songs = demo::PlanSongs(options);
  music_root = os::SystemPath(folder + "/music/");
  const std::string db_path = os::SystemPath(folder + "/database.sqlite");
  EXPECT_TRUE(CreateMusicDatabase(db_path));
  os::SqliteDb db;
  EXPECT_TRUE(db.Open(db_path, os::DbOpenMode::kReadWrite));
  for (const demo::SongPlan& s : songs) {
    EXPECT_TRUE(os::CreateFolder(music_root + s.folder));
    std::ofstream(os::NativePath(music_root + s.folder + "\\" + s.FileName())).put('\0');
    EXPECT_TRUE(db.Exec(demo::MusicInsertSql(demo::SongForm(s, music_root, music_root), music_root, music_root)))
        << db.ErrorText();
  }
  db.Close();
  return songs;
}

class DemoRandomMix : public ::testing::TestWithParam<uint64_t> {
 protected:
  // Opens the rows of collection `seed` as a player that has just started in
  // a program folder whose settings file holds only a byte-order mark.
  void SetUp() override {
    folder_ = demo_test::ScratchFolder("random-mix-" + std::to_string(GetParam()));
    std::ofstream(folder_ + "/settings.txt") << "\xEF\xBB\xBF";
    ResetPlayerState();
    ResetPathConfig();
    PlayerCommandLine.clear();
    MixSettings = MixSettingsAtStartup();
    ReadMixSettings(os::SystemPath(folder_ + "/settings.txt"));
    songs_ = DemoRows(GetParam(), folder_, PathConfig.MusicPath);
    PathConfig.SleevesPath = PathConfig.MusicPath;
    InstallFakeAudio();
    ASSERT_TRUE(OpenSongDatabase(os::SystemPath(folder_ + "/database.sqlite")));
    ReadDbBpmBounds();
  }
  void TearDown() override { CloseSongDatabase(); }

  std::string folder_;
  std::vector<demo::SongPlan> songs_;
};

// The settings the test relies on are those of an empty file.
TEST_P(DemoRandomMix, RunsWithTheStrictSettingsOfAnEmptyFile) {
  EXPECT_EQ(MixSettings, MixSettingsKeyDefaults());
  EXPECT_EQ(MixSettings.MixExplicit, 1);
  EXPECT_EQ(MixSettings.StrictFormat, 1);
  EXPECT_EQ(MixSettings.MixBasses + MixSettings.MixVocals + MixSettings.MixMelodies +
                MixSettings.MixMelodiesVocals,
            0);
  EXPECT_EQ(MixSettings.LastSongsToIgnore, 20);
  EXPECT_EQ(MixSettings.BpmRange, 2.0f);
  EXPECT_EQ(MixSettings.SortBPM, 0);
  EXPECT_EQ(MixSettings.MaxSongs, "");
  EXPECT_EQ(songs_.size(), 46u);
}

// The new mix as the player starts it, for several draws of the random
// numbers.
TEST_P(DemoRandomMix, NewMixFillsTheWholePlaylist) {
  for (uint64_t draw = 1; draw <= 4; ++draw) {
    SCOPED_TRACE("draw " + std::to_string(draw));
    os::SeedRandom(draw);
    StartNewMix();
    ASSERT_EQ(PlaylistTableRowCount(), kFullPlaylist);
    auto lock = LockEngine();
    EXPECT_EQ(PlaylistRowCount, kFullPlaylist);
  }
}

// Every song as the first one, built as the strict new mix builds: the
// clustered songs give all 999 rows; a far outlier gives a single row, on
// which the new mix draws its first song again.
TEST_P(DemoRandomMix, EverySongAsFirstGivesAFullPlaylistOrNoSecondRow) {
  for (const demo::SongPlan& s : songs_) {
    const double bpm = 60.0 * demo::kTicksPerSecond / static_cast<double>(s.period_ticks);
    SCOPED_TRACE(s.file_stem + " at " + std::to_string(bpm) + " BPM");
    ClearPlaylistRows();
    {
      auto lock = LockEngine();
      PlaylistRowCount = 0;
      CurrentRate = 44100;
    }
    int deck = 0;
    {
      auto lock = LockEngine();
      deck = CurrentDeck;
    }
    ASSERT_TRUE(LoadSongRecord(deck, SongQueryById(s.number), 1, 1));
    BuildPlaylist(44100, 1, 0);
    const bool clustered = bpm > demo::kClusterLow - 0.1 && bpm < demo::kClusterHigh + 0.1;
    EXPECT_EQ(PlaylistTableRowCount(), clustered ? kFullPlaylist : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, DemoRandomMix, ::testing::Values(1u, 2u, 7u));

}  // namespace
