// Rows the selection passes over like songs that cannot play: a row without a
// file name (empty or NULL), and a playlist row whose song has left the
// collection while the mix plays. A database that does not answer at all is
// not such a row: the search ends there instead of asking once per row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/next_song.h"
#include "player/songs/playlist_building.h"
#include "player/songs/song_database.h"
#include "player/songs/song_loading.h"
#include "player_fixture.h"

namespace {

class PassedOverRowsTest : public PlayerTest {
 protected:
  // A playlist of these songs, playing its first row.
  void SetPlaylist(const std::vector<int64_t>& ids) {
    auto lock = LockEngine();
    for (size_t i = 0; i < ids.size(); ++i) PlaylistIds[i] = ids[i];
    PlaylistRowCount = static_cast<int64_t>(ids.size());
    PlaylistPos = 0;
  }
  static SongRecord NextSong() {
    auto lock = LockEngine();
    return Decks[static_cast<size_t>(NextDeck)];
  }
};

// With both strict settings there is one query per pick and no retry: a row
// without a file name that ended the pick would end the playlist there.
TEST_F(PassedOverRowsTest, RandomPickPassesOverRowsWithoutAFileName) {
  MixSettings.MixExplicit = 1;
  MixSettings.StrictFormat = 1;
  MixSettings.LastSongsToIgnore = 0;
  MixSettings.BpmRange = 2;
  auto ids = AddSongs({TestSong{.filename = "-"}, TestSong{}, TestSong{.filename = "-"}, TestSong{.artist = "Good"}});
  ExecOnSongDatabase("UPDATE music SET filename=NULL WHERE id=" + std::to_string(ids[1]));
  DbMinBpm = 90;
  DbMaxBpm = 131;
  {
    auto lock = LockEngine();
    MixBpm = 124;
  }
  for (int pick = 0; pick < 5; ++pick) {
    {
      auto lock = LockEngine();
      PlaylistIds[0] = 1000 + pick;
      PlaylistRowCount = 1;
    }
    ASSERT_TRUE(SelectNextSong(1)) << "pick " << pick;
    auto lock = LockEngine();
    EXPECT_EQ(PlaylistIds[1], ids[3]);
  }
}

TEST_F(PassedOverRowsTest, IdListBuildingPassesOverARowWithoutAFileName) {
  AddSongs({TestSong{.id = 12}, TestSong{.id = 7, .filename = "-"}, TestSong{.id = 3}});
  MixSettings.MixSequence = "12,7,3";
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(12), 1, 1));
  ::testing::internal::CaptureStderr();
  BuildPlaylist(44100, 1, 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Skipped song 7: no file name\n");
  EXPECT_EQ(ColumnTexts(kColId), (std::vector<std::string>{"12", "3"}));
}

// Rows 1 and 2 are deleted (by the collection editor, or the database is
// replaced by a smaller copy) after the playlist was built: the next deck
// gets row 3's song, and the song end will move there. A database that does
// not answer is not a deleted row.
TEST_F(PassedOverRowsTest, PlayingModePassesOverRowsGoneFromTheCollection) {
  for (bool idList : {false, true}) {
    SCOPED_TRACE(idList ? "id list" : "random");
    auto ids = AddSongs({TestSong{}, TestSong{}, TestSong{}, TestSong{.artist = "Still here"}});
    SetPlaylist(ids);
    {
      auto lock = LockEngine();
      IdList = idList ? "1,2,3,4" : "";
      IdListIndex = 2;
    }
    ExecOnSongDatabase("DELETE FROM music WHERE id IN (" + std::to_string(ids[1]) + ", " + std::to_string(ids[2]) + ")");
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(SelectNextSong(0));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Skipped song " + std::to_string(ids[1]) + ": not in the collection\nSkipped song " +
                       std::to_string(ids[2]) + ": not in the collection\n");
    EXPECT_EQ(NextSong().artist, "STILL HERE");
    auto lock = LockEngine();
    EXPECT_EQ(NextDeckRow, 3);
    if (idList) EXPECT_EQ(IdListIndex, 5);
  }
  // A database that gives no answer at all (here closed; locked past its
  // time-out alike) ends the search at the first row.
  auto ids = AddSongs({TestSong{}, TestSong{}, TestSong{}, TestSong{}});
  SetPlaylist(ids);
  {
    auto lock = LockEngine();
    IdList.clear();
  }
  CloseSongDatabase();
  TakeQueries();
  EXPECT_FALSE(SelectNextSong(0));
  EXPECT_TRUE(NextSong().path.empty());
  EXPECT_EQ(TakeQueries().size(), 1u);
}

}  // namespace
