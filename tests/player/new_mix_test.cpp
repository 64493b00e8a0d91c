// Starting a new mix: first-song queries, filters, the three modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/audio_library.h"
#include "fake_audio.h"
#include "player/mix/new_mix.h"
#include "player/mix/transition_jingle.h"
#include "player/program/command_line.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/mix_filters.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_loading.h"
#include "player_fixture.h"

namespace {

// These cases show how a comma-separated list becomes an OR group. An empty list gives no clause.
// Empty fields are dropped, so ",,1999,," yields one value. One blank next to a comma is dropped
// and any further blank stays in the value, as "House ,  Techno" giving ' Techno' shows. A single
// quote is doubled for SQL. A backslash, a double quote and a tab are written with a backslash.
TEST(BuildOrFilter, Cases) {
  struct Case {
    std::string column, list, clause;
  };
  const std::vector<Case> cases = {
      {"genre", "", ""},
      {"genre", "House,Techno", " AND (genre='House' OR genre='Techno')"},
      {"genre", "House, Techno", " AND (genre='House' OR genre='Techno')"},
      {"genre", "House ,  Techno", " AND (genre='House' OR genre=' Techno')"},
      {"genre", "Drum 'n' Bass", " AND (genre='Drum ''n'' Bass')"},
      {"year", ",1999,", " AND (year='1999')"},
      {"year", ",,1999,,", " AND (year='1999')"},
      {"artist", "AC\\DC", " AND (artist='AC\\\\DC')"},
      {"artist", "The \"Best\"", " AND (artist='The \\\"Best\\\"')"},
      {"label", "a\tb", " AND (label='a\\tb')"},
  };
  // The input list is streamed with each check so that a failing case names the list that produced
  // it.
  for (const Case& c : cases) EXPECT_EQ(BuildOrFilter(c.column, c.list), c.clause) << c.list;
}

// The command line is cleared before and after each test. The test-list test fills it, and
// leftover arguments must not carry that mode into the other tests.
class NewMixTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    PlayerCommandLine.clear();
  }
  void TearDown() override {
    PlayerCommandLine.clear();
    PlayerTest::TearDown();
  }
};

// With FirstSongBpm 120 the query takes the open interval 120 to 121, printed with two decimals,
// and the genre group follows it. With 0 the BPM part is gone but WHERE and its double space stay
// while a filter remains. With no filter either, the WHERE is dropped.
TEST_F(NewMixTest, FirstSongQueries) {
  MixSettings.MixGenres = "House";
  MixSettings.FirstSongBpm = 120;
  EXPECT_EQ(FirstSongQuery(),
            "SELECT * FROM music WHERE  BPM > 120.00 AND BPM < 121.00 AND (genre='House') ORDER BY RANDOM() LIMIT 1");
  EXPECT_EQ(FirstSongQueryWithoutFilters(),
            "SELECT * FROM music WHERE  BPM > 120.00 AND BPM < 121.00 ORDER BY RANDOM() LIMIT 1");
  MixSettings.FirstSongBpm = 0;
  EXPECT_EQ(FirstSongQuery(), "SELECT * FROM music WHERE  (genre='House') ORDER BY RANDOM() LIMIT 1");
  EXPECT_EQ(FirstSongQueryWithoutFilters(), "SELECT * FROM music ORDER BY RANDOM() LIMIT 1");
  MixSettings.MixGenres = "";
  EXPECT_EQ(FirstSongQuery(), "SELECT * FROM music ORDER BY RANDOM() LIMIT 1");
  // One OR group is built per filter setting; here the country group comes before the year group.
  MixSettings.MixCountries = "Netherlands,Belgium";
  MixSettings.MixYears = "1999";
  EXPECT_EQ(MixFilterText(), " AND (country='Netherlands' OR country='Belgium') AND (year='1999')");
}

// Six songs are offered and MaxSongs is 4, so the built playlist must stop at four rows. The mix
// is left prepared but not started: row 0 is selected, and the mixer exists with state 0.
TEST_F(NewMixTest, RandomMixIsPreparedStoppedAtRowZero) {
  MixSettings.LastSongsToIgnore = 0;
  MixSettings.MaxSongs = "4";
  MixSettings.FirstSongBpm = 124;
  AddSongs(SpreadSongs(6));
  StartNewMix();
  EXPECT_EQ(PlaylistTableRowCount(), 4);
  EXPECT_EQ(SelectedPlaylistRow(), 0);
  EXPECT_EQ(NewSongFlag.load(), 1);
  EXPECT_EQ(SuppressJumpLogFlag.load(), 1);
  auto lock = LockEngine();
  ASSERT_NE(MixerHandle, 0u);
  // The current deck's stream must be plugged into the mixer just created.
  const uint32_t first = Decks[static_cast<size_t>(CurrentDeck)].channel;
  EXPECT_EQ(FakeAudio().streams[first].mixer, MixerHandle);
  // The exact flag words are pinned as the fake audio layer records them; changing how streams or
  // the mixer are created must keep these values or update them here.
  EXPECT_EQ(FakeAudio().streams[first].sourceFlags, 0x840000u);
  EXPECT_EQ(FakeAudio().streams[MixerHandle].flags, 0x80010000u);
  EXPECT_EQ(FakeAudio().streams[MixerHandle].state, 0u);
  EXPECT_NE(Decks[static_cast<size_t>(NextDeck)].channel, 0u);  // the second row waits in the next deck
  EXPECT_EQ(PlaylistPos, 0);
  EXPECT_EQ(CurrentRate, 44100);
  // The first song comes from the window BPM > 124 AND BPM < 125, so the mix BPM must lie strictly
  // inside it.
  EXPECT_GT(MixBpm, 124);
  EXPECT_LT(MixBpm, 125);
}

// No song matches 200 to 201 BPM. With no filter set, the filtered and unfiltered first-song
// queries are the same text, so the identical query runs twice. Then the start gives up and
// creates no mixer.
TEST_F(NewMixTest, NoFirstSongLeavesNoMixerAndEmptyLists) {
  MixSettings.FirstSongBpm = 200;
  AddSongs({TestSong{}});
  StartNewMix();
  EXPECT_EQ(PlaylistTableRowCount(), 0);
  EXPECT_EQ(TakeQueries(), (std::vector<std::string>{
                               "SELECT * FROM music WHERE  BPM > 200.00 AND BPM < 201.00 ORDER BY RANDOM() LIMIT 1",
                               "SELECT * FROM music WHERE  BPM > 200.00 AND BPM < 201.00 ORDER BY RANDOM() LIMIT 1"}));
  auto lock = LockEngine();
  EXPECT_EQ(MixerHandle, 0u);
}

// The Polka query finds nothing, so the second query repeats it with the genre group removed, and
// the House song still starts the mix.
TEST_F(NewMixTest, FilterIsDroppedWhenNoSongMeetsIt) {
  MixSettings.MixGenres = "Polka";
  MixSettings.MaxSongs = "2";
  AddSongs({TestSong{.genre = "House"}});
  StartNewMix();
  std::vector<std::string> q = TakeQueries();
  ASSERT_GE(q.size(), 2u);
  EXPECT_EQ(q[0], "SELECT * FROM music WHERE  (genre='Polka') ORDER BY RANDOM() LIMIT 1");
  EXPECT_EQ(q[1], "SELECT * FROM music ORDER BY RANDOM() LIMIT 1");
  EXPECT_GE(PlaylistTableRowCount(), 1);
}

// The old mixer is started before the second StartNewMix, so freeing a mixer that is playing is
// what gets checked.
TEST_F(NewMixTest, NewMixReplacesTheOldOneAndFreesItsMixer) {
  MixSettings.LastSongsToIgnore = 0;
  MixSettings.MaxSongs = "3";
  MixSettings.FirstSongBpm = 124;
  AddSongs(SpreadSongs(6));
  StartNewMix();
  uint32_t oldMixer = 0;
  {
    auto lock = LockEngine();
    oldMixer = MixerHandle;
  }
  ASSERT_TRUE(BASS_ChannelPlay(oldMixer, FALSE));
  StartNewMix();
  EXPECT_TRUE(FakeAudio().streams[oldMixer].freed);
  EXPECT_EQ(PlaylistTableRowCount(), 3);
  // Only the two decks' streams are left open.
  EXPECT_EQ(LiveFakeStreams().size(), 2u);
}

// The songs follow MixSequence in order, whatever their BPM. The mix BPM is taken from the first
// listed song, id 9 at 126.
TEST_F(NewMixTest, SequenceMode) {
  auto ids = AddSongs({TestSong{.id = 5}, TestSong{.id = 9, .bpm = 126}, TestSong{.id = 2}});
  MixSettings.MixSequence = "9,2,5";
  StartNewMix();
  EXPECT_EQ(ColumnTexts(kColId), (std::vector<std::string>{"9", "2", "5"}));
  auto lock = LockEngine();
  // IdList keeps the sequence text as given.
  EXPECT_EQ(IdList, "9,2,5");
  EXPECT_EQ(IdListIndex, 3);  // the next deck holds row 1's song
  EXPECT_EQ(Decks[static_cast<size_t>(NextDeck)].id, 2);
  EXPECT_DOUBLE_EQ(MixBpm, 126);
}

// The arguments name song 4 as the song under test, and its rows alternate with songs matching the
// filter once its underscores read as spaces. Songs 6 (126) and 5 (129) fit 125 to 131; song 7 at
// 140 never appears.
TEST_F(NewMixTest, TestListAlternatesWithTheSongUnderTest) {
  AddSongs({TestSong{.id = 4, .bpm = 128}, TestSong{.id = 5, .bpm = 129}, TestSong{.id = 6, .bpm = 126},
            TestSong{.id = 7, .bpm = 140}});
  MixSettings = MixSettingsWithParameters();
  PlayerCommandLine = {"4", "-1", "_bpm>125_AND_bpm<131"};
  StartNewMix();
  EXPECT_EQ(ColumnTexts(kColId), (std::vector<std::string>{"6", "4", "5", "4"}));
  auto lock = LockEngine();
  EXPECT_EQ(IdList, "6,4,5,4");
}

// Jingles stay off with an interval of 3 while no jingle is known. They switch on only once
// JingleIds and JingleCount hold one.
TEST_F(NewMixTest, JinglesNeedAnIntervalAndJingles) {
  AddSongs({TestSong{}});
  MixSettings.MaxSongs = "2";
  MixSettings.JingleInterval = 3;
  StartNewMix();
  EXPECT_EQ(JinglesOnFlag.load(), 0);
  JingleIds = {1};
  JingleCount = 1;
  StartNewMix();
  EXPECT_EQ(JinglesOnFlag.load(), 1);
}

// The jingle made ready for a song of the old mix never plays in the new one.
TEST_F(NewMixTest, NewMixFreesTheJinglePreparedForTheOldOne) {
  // The stub gives every jingle row a file name, so PrepareJingle can open a stream for song "7".
  // The stub is cleared once that stream exists.
  SetJingleRowReader([](const std::string&) { return JingleRow{"jingle.wav", ""}; });
  AddSongs(SpreadSongs(4));
  MixSettings.MaxSongs = "2";
  PrepareJingle("7");
  const uint32_t prepared = PreparedJingleStream("7");
  SetJingleRowReader({});
  ASSERT_NE(prepared, 0u);
  StartNewMix();
  EXPECT_EQ(PreparedJingleStream("7"), 0u);
  EXPECT_TRUE(FakeAudio().streams[prepared].freed);
}

// There is one song, and it is also the last song played, with LastSongsToIgnore 20 and both
// strict settings on. The mix must still start with it rather than stay empty.
TEST_F(NewMixTest, StrictRulesRetryForASecondThenStand) {
  MixSettings.MixExplicit = 1;
  MixSettings.StrictFormat = 1;
  MixSettings.LastSongsToIgnore = 20;
  AddSongs({TestSong{}});
  StartNewMix();
  EXPECT_EQ(PlaylistTableRowCount(), 1);
  auto lock = LockEngine();
  EXPECT_NE(MixerHandle, 0u);
}

// A first song whose stream does not open (its row and file look fine) is
// drawn again without it, in a random mix and in a sequence, and the mix
// starts with a song that plays.
TEST_F(NewMixTest, FirstSongThatCannotPlayIsDrawnAgainWithoutIt) {
  // Both .mp3 rows have a file name but fail to open a stream; only the third song plays. Four
  // rounds give the random first pick several chances to land on a broken song. Each round must
  // still start on ids[2], with its stream open in the current deck.
  MixSettings.LastSongsToIgnore = 0;
  MixSettings.MaxSongs = "2";
  auto ids = AddSongs({TestSong{.filename = "missing-codec1.mp3"}, TestSong{.filename = "missing-codec2.mp3"},
                       TestSong{}});
  for (int round = 0; round < 4; ++round) {
    ::testing::internal::CaptureStderr();
    StartNewMix();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("Skipped song 3"), std::string::npos) << err;
    auto lock = LockEngine();
    ASSERT_NE(MixerHandle, 0u);
    EXPECT_EQ(PlaylistIds[0], ids[2]);
    EXPECT_EQ(Decks[static_cast<size_t>(CurrentDeck)].id, ids[2]);
    EXPECT_NE(Decks[static_cast<size_t>(CurrentDeck)].channel, 0u);
  }

  // The sequence starts with the broken ids[0]. That field is dropped from IdList and from the
  // playlist, so the mix starts on ids[2]. ids[1] stays in row 1, but the next deck moves on to
  // row 2 and its second ids[2].
  MixSettings.MixSequence = std::to_string(ids[0]) + "," + std::to_string(ids[2]) + "," + std::to_string(ids[1]) +
                            "," + std::to_string(ids[2]);
  ::testing::internal::CaptureStderr();
  StartNewMix();
  // The song of the third field cannot play either: it is found when it is
  // loaded to follow (the playlist holds it; the next deck passes over it).
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Skipped song " + std::to_string(ids[0]) + ": audio stream does not open\nSkipped song " +
                std::to_string(ids[1]) + ": audio stream does not open\n");
  EXPECT_EQ(ColumnTexts(kColId), (std::vector<std::string>{std::to_string(ids[2]), std::to_string(ids[1]),
                                                            std::to_string(ids[2])}));
  auto lock = LockEngine();
  EXPECT_EQ(IdList, std::to_string(ids[2]) + "," + std::to_string(ids[1]) + "," + std::to_string(ids[2]));
  EXPECT_NE(Decks[static_cast<size_t>(CurrentDeck)].channel, 0u);
  EXPECT_EQ(Decks[static_cast<size_t>(NextDeck)].id, ids[2]);
  EXPECT_EQ(NextDeckRow, 2);
}

}  // namespace
