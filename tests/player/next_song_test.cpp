// Next-song selection: the exact query texts, relaxation, ID lists and the
// playing mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/settings/mix_settings.h"
#include "player/songs/next_song.h"
#include "player/songs/playlist_table.h"
#include "player/songs/selection_rules.h"
#include "player/songs/skipped_songs.h"
#include "player/program/player_state.h"
#include "player/songs/playlist_building.h"
#include "player/songs/song_loading.h"
#include "player_fixture.h"

namespace {

// The fixture centres the window on mix BPM 124 with range 2, giving 122 to 126; the collection
// bounds of 90 and 131 do not clip it. It ignores no earlier songs, so a query has no id
// exclusions unless a test sets some.
class SelectionQueryTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    MixSettings.BpmRange = 2;
    MixSettings.LastSongsToIgnore = 0;
    DbMinBpm = 90;
    DbMaxBpm = 131;
    auto lock = LockEngine();
    MixBpm = 124;
  }
  // Rows whose songs have these ids, last row last.
  void SetRows(const std::vector<int64_t>& ids) {
    // PlaylistIds and PlaylistRowCount are engine state and are written under the engine lock like
    // every other access here.
    auto lock = LockEngine();
    for (size_t i = 0; i < ids.size(); ++i) PlaylistIds[i] = ids[i];
    PlaylistRowCount = static_cast<int64_t>(ids.size());
  }
  // Writes the break flags of the current deck's song. The combine rules read them to decide which
  // intro parts the next song must not have.
  void SetLastBreak(int bass, int vocal, int melody, int beats) {
    auto lock = LockEngine();
    SongRecord& d = Decks[static_cast<size_t>(CurrentDeck)];
    d.breakbass = static_cast<uint8_t>(bass);
    d.breakvocal = static_cast<uint8_t>(vocal);
    d.breakmelody = static_cast<uint8_t>(melody);
    d.breakbeats = static_cast<uint8_t>(beats);
  }
};

// LastSongsToIgnore 4 over rows 5,17,9,23 excludes the last 4-2 = 2 rows, newest first (23, 9),
// and then the last row again (23). The break has a vocal and MixVocals is 0, so an intro vocal is
// ruled out. MixMelodiesVocals 1 keeps intromelody out of the query.
TEST_F(SelectionQueryTest, TheWorkedExample) {
  MixSettings.LastSongsToIgnore = 4;
  MixSettings.MixVocals = 0;
  MixSettings.MixMelodiesVocals = 1;
  MixSettings.MixGenres = "house";
  SetRows({5, 17, 9, 23});
  SetLastBreak(0, 1, 0, 0);
  EXPECT_EQ(RandomSelectionQueries().first,
            "SELECT * FROM music WHERE (BPM > 122 AND BPM < 126) AND id <> 23 AND id <> 9 AND id <> 23 AND "
            "introvocal = 0  AND (genre='house') ORDER BY RANDOM() LIMIT 1");
}

// The cases pin the exclusion rule: up to N-2 of the newest rows, then the last row once more. N 1
// leaves only the repeat of 130, and N 3 gives 130 twice. N 20 over 5 rows stops at the rows there
// are, and over 30 rows lists 130 down to 113 (18 ids) before the repeat. N 0 gives nothing.
TEST_F(SelectionQueryTest, ExclusionsCoverTheLastNMinusTwoRows) {
  std::vector<int64_t> rows;
  for (int64_t i = 1; i <= 30; ++i) rows.push_back(100 + i);
  struct Case {
    int n;
    size_t rows;
    std::string exclusions;
  };
  std::string last18;
  for (int64_t i = 130; i > 112; --i) last18 += " AND id <> " + std::to_string(i);
  const std::vector<Case> cases = {
      {0, 30, ""},
      {1, 30, " AND id <> 130"},
      {3, 30, " AND id <> 130 AND id <> 130"},
      {4, 30, " AND id <> 130 AND id <> 129 AND id <> 130"},
      {20, 5, " AND id <> 105 AND id <> 104 AND id <> 103 AND id <> 102 AND id <> 101 AND id <> 105"},
      {20, 30, last18 + " AND id <> 130"},
  };
  for (const Case& c : cases) {
    MixSettings.LastSongsToIgnore = c.n;
    SetRows(std::vector<int64_t>(rows.begin(), rows.begin() + static_cast<long>(c.rows)));
    EXPECT_EQ(RandomSelectionQueries().first,
              "SELECT * FROM music WHERE (BPM > 122 AND BPM < 126)" + c.exclusions + " ORDER BY RANDOM() LIMIT 1")
        << "N " << c.n << " rows " << c.rows;
  }
}

// Order 0 uses mix BPM ± range as open bounds, clipped to the collection: dbMin 123 lifts 122 to
// 123, and dbMax 125 lowers 126 to 125. A range of 0.7f is printed from the float with ten
// decimals, hence 123.3000000119. Order 1 takes LastAddedBpm up to one BPM more, and order 2 one
// BPM less, both inclusive and not clipped by dbMax 125.
TEST_F(SelectionQueryTest, BpmClauseByOrderAndBounds) {
  SetRows({1});
  struct Case {
    int sort;
    double mixBpm, lastAdded;
    float range;
    int64_t dbMin, dbMax;
    std::string clause;
  };
  const std::vector<Case> cases = {
      {0, 124, 0, 2.0f, 123, 131, "(BPM > 123 AND BPM < 126)"},
      {0, 124, 0, 2.0f, 90, 125, "(BPM > 122 AND BPM < 125)"},
      {0, 124, 0, 0.7f, 90, 131, "(BPM > 123.3000000119 AND BPM < 124.6999999881)"},
      {1, 124, 124.5, 2.0f, 123, 125, "(BPM >= 124.5 AND BPM <= 125.5)"},
      {2, 124, 124.5, 2.0f, 123, 125, "(BPM <= 124.5 AND BPM >= 123.5)"},
      {7, 124, 0, 2.0f, 90, 131, "(BPM > 122 AND BPM < 126)"},  // a hand-edited order reads as random
  };
  for (const Case& c : cases) {
    MixSettings.SortBPM = c.sort;
    MixSettings.BpmRange = c.range;
    DbMinBpm = c.dbMin;
    DbMaxBpm = c.dbMax;
    {
      auto lock = LockEngine();
      MixBpm = c.mixBpm;
      LastAddedBpm = c.lastAdded;
    }
    EXPECT_EQ(RandomSelectionQueries().first, "SELECT * FROM music WHERE " + c.clause + " ORDER BY RANDOM() LIMIT 1");
  }
}

// A part is forbidden in the next intro when the last break had it and its Mix setting is 0. A
// vocal break with MixMelodiesVocals 0 also forbids intromelody (third case). When two rules
// forbid the melody, the clause still appears once (fifth case). With all settings 0 but no break
// flags, nothing is added.
TEST_F(SelectionQueryTest, CombineRules) {
  SetRows({1});
  struct Case {
    int bass, vocal, melody, beats;
    uint8_t mixBasses, mixVocals, mixMelodies, mixMelodiesVocals, mixBeats;
    std::string rules;
  };
  const std::vector<Case> cases = {
      {1, 1, 1, 1, 1, 1, 1, 1, 1, ""},
      {1, 0, 0, 0, 0, 1, 1, 1, 1, " AND introbass = 0 "},
      {0, 1, 0, 0, 1, 0, 1, 0, 1, " AND introvocal = 0  AND intromelody = 0 "},
      {0, 0, 1, 0, 1, 1, 0, 1, 1, " AND intromelody = 0 "},
      {0, 1, 1, 0, 1, 1, 0, 0, 1, " AND intromelody = 0 "},
      {0, 0, 0, 1, 1, 1, 1, 1, 0, " AND introbeats = 0 "},
      {1, 1, 1, 1, 0, 0, 0, 0, 0,
       " AND introbass = 0  AND introvocal = 0  AND intromelody = 0  AND introbeats = 0 "},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SetLastBreak(c.bass, c.vocal, c.melody, c.beats);
    MixSettings.MixBasses = c.mixBasses;
    MixSettings.MixVocals = c.mixVocals;
    MixSettings.MixMelodies = c.mixMelodies;
    MixSettings.MixMelodiesVocals = c.mixMelodiesVocals;
    MixSettings.MixBeats = c.mixBeats;
    EXPECT_EQ(RandomSelectionQueries().first,
              "SELECT * FROM music WHERE (BPM > 122 AND BPM < 126)" + c.rules + " ORDER BY RANDOM() LIMIT 1");
  }
}

// The first query always keeps rules and filter, without exclusions, since LastSongsToIgnore is 0.
// MixExplicit 0 adds a retry without the intro rules, and StrictFormat 0 one without the filter.
// Every retry excludes the last row, 8. With both off, the first retry keeps rules and filter, and
// the final one keeps only the window.
TEST_F(SelectionQueryTest, RelaxationOrder) {
  // Nothing in the window, so every allowed query runs and fails.
  AddSongs({TestSong{.bpm = 100}});
  DbMinBpm = 90;
  DbMaxBpm = 131;
  SetRows({8});
  SetLastBreak(1, 0, 0, 0);
  MixSettings.MixBasses = 0;
  MixSettings.MixGenres = "Techno";
  const std::string head = "SELECT * FROM music WHERE (BPM > 122 AND BPM < 126)";
  const std::string rules = " AND introbass = 0 ";
  const std::string filter = " AND (genre='Techno')";
  const std::string last = " AND id <> 8";
  const std::string tail = " ORDER BY RANDOM() LIMIT 1";
  struct Case {
    uint8_t mixExplicit, strictFormat;
    std::vector<std::string> queries;
  };
  const std::vector<Case> cases = {
      {1, 1, {head + rules + filter + tail}},
      {0, 1, {head + rules + filter + tail, head + filter + last + tail}},
      {1, 0, {head + rules + filter + tail, head + rules + last + tail}},
      {0, 0, {head + rules + filter + tail, head + rules + filter + last + tail, head + last + tail}},
  };
  for (const Case& c : cases) {
    MixSettings.MixExplicit = c.mixExplicit;
    MixSettings.StrictFormat = c.strictFormat;
    // Drains the queries recorded by earlier cases, so each case compares only its own.
    TakeQueries();
    EXPECT_FALSE(SelectNextSong(1));
    EXPECT_EQ(TakeQueries(), c.queries) << int(c.mixExplicit) << int(c.strictFormat);
  }
}

// The only song in the window has no file: it is skipped and every later
// query of the pick (the first one again, both retries) leaves it out.
TEST_F(SelectionQueryTest, MissingFileIsLeftOutOfEveryLaterQuery) {
  // The last row holds an id 100 above the song's, so the last-row exclusion never names the song.
  // Any "id <> ids[0]" must then come from the skip. Four queries are expected: the first, the
  // first again without the skipped song, and the two non-strict retries.
  MixSettings.MixExplicit = 0;
  MixSettings.StrictFormat = 0;
  TestSong gone;
  gone.createFile = false;
  gone.artist = "Gone";
  auto ids = AddSongs({gone});
  DbMinBpm = 90;
  DbMaxBpm = 131;
  SetRows({ids[0] + 100});
  EXPECT_FALSE(SelectNextSong(1));
  const std::vector<std::string> queries = TakeQueries();
  ASSERT_EQ(queries.size(), 4u);
  const std::string without = " AND id <> " + std::to_string(ids[0]) + " ORDER BY RANDOM() LIMIT 1";
  EXPECT_EQ(queries[0].find(without), std::string::npos);
  for (size_t i = 1; i < 4; ++i) EXPECT_NE(queries[i].find(without), std::string::npos) << queries[i];
  EXPECT_EQ(PlaylistTableRowCount(), 0);
}

// A random pick passes over songs that cannot play and takes a good one.
TEST_F(SelectionQueryTest, PickPassesOverUnplayableSongs) {
  // A song without a file and one whose intro starts after it ends are both rejected, so only
  // "Good" can be added. The last row is reset to the non-song id 1000 before each of the five
  // random picks. Each pick must append one row holding the good song.
  MixSettings.MixExplicit = 0;
  MixSettings.StrictFormat = 0;
  TestSong gone{.artist = "Gone", .createFile = false};
  TestSong reversed{.artist = "Reversed", .introstart = 30, .introend = 10};
  TestSong good{.artist = "Good"};
  auto ids = AddSongs({gone, reversed, gone, good, reversed});
  DbMinBpm = 90;
  DbMaxBpm = 131;
  for (int i = 0; i < 5; ++i) {
    SetRows({1000});
    ASSERT_TRUE(SelectNextSong(1));
    auto lock = LockEngine();
    EXPECT_EQ(PlaylistRowCount, 2);
    EXPECT_EQ(PlaylistIds[1], ids[3]);
  }
}

// A broken song costs one line per mix, not one per row: once found, the
// later picks leave it out from the start, until a new mix checks again.
TEST_F(SelectionQueryTest, UnplayableSongIsReportedOncePerMix) {
  // The last row changes to a fresh non-song id each pick, so exclusions never hit real songs. The
  // skip line must appear exactly once. The last query must already leave the song out. After
  // ForgetUnplayableSongs, the next pick's first query no longer leaves it out.
  MixSettings.MixExplicit = 0;
  MixSettings.StrictFormat = 0;
  auto ids = AddSongs({TestSong{.artist = "Gone", .createFile = false}, TestSong{}, TestSong{}});
  DbMinBpm = 90;
  DbMaxBpm = 131;
  ::testing::internal::CaptureStderr();
  // The picks are SQLite's RANDOM(): enough of them that the missing song is
  // drawn at least once whatever the draws ((2/3)^120 never happens).
  for (int i = 0; i < 120; ++i) {
    SetRows({1000 + i});
    ASSERT_TRUE(SelectNextSong(1));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Skipped song " + std::to_string(ids[0]) + ": file missing\n");
  const std::vector<std::string> queries = TakeQueries();
  EXPECT_NE(queries.back().find(" AND id <> " + std::to_string(ids[0]) + " ORDER BY"), std::string::npos);
  ForgetUnplayableSongs();
  TakeQueries();
  SetRows({2000});
  ASSERT_TRUE(SelectNextSong(1));
  EXPECT_EQ(TakeQueries()[0].find(" AND id <> " + std::to_string(ids[0]) + " ORDER BY"), std::string::npos);
}

using IdListTest = PlayerTest;

// Song 12 is loaded first as the playing song. The empty third field of "12,7,,3" stops the
// building, so 3 is never added, while IdList keeps the whole text and the index stays at that
// empty field.
TEST_F(IdListTest, EmptyFieldEndsTheBuilding) {
  AddSongs({TestSong{.id = 12}, TestSong{.id = 7}, TestSong{.id = 3}});
  MixSettings.MixSequence = "12,7,,3";
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(12), 1, 1));
  BuildPlaylist(44100, 1, 1);
  EXPECT_EQ(ColumnTexts(kColId), (std::vector<std::string>{"12", "7"}));
  auto lock = LockEngine();
  EXPECT_EQ(IdList, "12,7,,3");
  EXPECT_EQ(IdListIndex, 3);
}

// With the index past both fields of "12,7", adding and playing mode alike return false, clear the
// next deck's path, and run no query.
TEST_F(IdListTest, PastTheLastFieldEmptiesTheNextDeck) {
  AddSongs({TestSong{.id = 12}, TestSong{.id = 7}});
  {
    auto lock = LockEngine();
    IdList = "12,7";
    IdListIndex = 3;
    Decks[1].path = "x";
  }
  for (uint8_t adding : {uint8_t{1}, uint8_t{0}}) {
    EXPECT_FALSE(SelectNextSong(adding));
    auto lock = LockEngine();
    EXPECT_EQ(Decks[static_cast<size_t>(NextDeck)].path, "");
  }
  EXPECT_TRUE(TakeQueries().empty());
}

// The space and tab after the comma are skipped, so the pick runs the exact by-id query for 7.
TEST_F(IdListTest, LeadingBlanksOfAFieldAreSkipped) {
  AddSongs({TestSong{.id = 12}, TestSong{.id = 7}});
  {
    auto lock = LockEngine();
    IdList = "12, \t7";
  }
  EXPECT_TRUE(SelectNextSong(1));
  EXPECT_EQ(TakeQueries(), (std::vector<std::string>{SongQueryById(7)}));
}

using PlayingModeTest = PlayerTest;

// In playing mode the row after PlaylistPos is loaded into deck 1 with its stream opened. Its
// artist comes back in capitals.
TEST_F(PlayingModeTest, LoadsTheFollowingRowWithItsStream) {
  auto ids = AddSongs({TestSong{}, TestSong{.artist = "Next"}});
  {
    auto lock = LockEngine();
    PlaylistIds[0] = ids[0];
    PlaylistIds[1] = ids[1];
    PlaylistRowCount = 2;
    PlaylistPos = 0;
  }
  ASSERT_TRUE(SelectNextSong(0));
  auto lock = LockEngine();
  EXPECT_EQ(Decks[1].artist, "NEXT");
  EXPECT_NE(Decks[1].channel, 0u);
}

// A stale id sits in PlaylistIds[1], but the row count of 1 leaves no following row. With or
// without an ID list, the next deck must be emptied and no query run.
TEST_F(PlayingModeTest, NeverUsesAnIdBeyondTheLastRow) {
  auto ids = AddSongs({TestSong{}, TestSong{}});
  {
    auto lock = LockEngine();
    PlaylistIds[0] = ids[0];
    PlaylistIds[1] = ids[1];  // left over from an earlier, longer playlist
    PlaylistRowCount = 1;
    PlaylistPos = 0;
    Decks[1].path = "old";
  }
  for (bool idList : {false, true}) {
    {
      auto lock = LockEngine();
      IdList = idList ? "1,2,3" : "";
      IdListIndex = 2;
    }
    EXPECT_FALSE(SelectNextSong(0));
    auto lock = LockEngine();
    EXPECT_EQ(Decks[1].path, "");
  }
  EXPECT_TRUE(TakeQueries().empty());
}

}  // namespace
