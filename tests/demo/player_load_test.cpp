// Generated rows through the player's own loader: every song loads, and both
// 32-beat grids it builds from the markers and beat lists step evenly at the
// song's beat, so the beat matching has nothing irregular to follow.
#include <gtest/gtest.h>

#include <cmath>

#include "common/config_file.h"
#include "common/number_text.h"
#include "demo_test_support.h"
#include "player/program/player_state.h"
#include "player/songs/song_database.h"
#include "player/songs/song_loading.h"

namespace {

std::vector<double> GridTimes(const std::string& grid) {
  std::vector<double> times;
  size_t from = 0;
  for (size_t at; (at = grid.find('\n', from)) != std::string::npos; from = at + 1) {
    times.push_back(ParseDecimal(grid.substr(from, at - from)));
  }
  return times;
}

TEST(DemoRowsInThePlayer, LoadWithEvenlySpacedBeatGrids) {
  const demo::DemoCollection c = demo_test::Generate("player-load", demo_test::ShortOptions(8, 13, false));
  ResetPlayerState();
  ResetPathConfig();
  PathConfig.MusicPath = c.roots.music;
  PathConfig.SleevesPath = c.roots.sleeves;
  ASSERT_TRUE(OpenSongDatabase(c.data_folder + "database.sqlite"));
  for (const demo::SongPlan& song : c.songs) {
    SCOPED_TRACE(song.file_stem);
    ASSERT_TRUE(LoadSongRecord(0, SongQueryById(song.number), 0, 0));
    SongRecord rec;
    {
      auto lock = LockEngine();
      rec = Decks[0];
    }
    EXPECT_EQ(rec.id, song.number);
    const double beat = static_cast<double>(song.period_ticks) / demo::kTicksPerSecond;
    EXPECT_NEAR(rec.bpm, 60.0 / beat, 1e-4);
    EXPECT_EQ(rec.introlooprepeat, song.intro_loop.repeat);
    EXPECT_EQ(rec.breaklooprepeat, song.break_loop.repeat);
    for (const auto& [grid, begin] : {std::pair{rec.introbeatgrid, rec.introstart},
                                      std::pair{rec.breakbeatgrid, rec.breakstart}}) {
      const std::vector<double> times = GridTimes(grid);
      ASSERT_EQ(times.size(), 32u) << grid;
      for (size_t k = 0; k < times.size(); ++k) {
        EXPECT_NEAR(times[k], begin + beat * static_cast<double>(k), 1e-6) << "beat " << k + 1;
      }
    }
  }
  CloseSongDatabase();
}

}  // namespace
