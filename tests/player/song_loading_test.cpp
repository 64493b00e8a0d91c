// Deck loading and beat grids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/audio_library.h"
#include "common/number_text.h"
#include "common/config_file.h"
#include "fake_audio.h"
#include "player/program/player_state.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_loading.h"
#include "player_fixture.h"

namespace {

// Splits the grid text at each newline and parses every piece as a decimal. Grids end with a
// newline, so the last piece stops exactly at the text's size and no empty entry is added.
std::vector<double> GridValues(const std::string& grid) {
  std::vector<double> out;
  size_t start = 0;
  while (start < grid.size()) {
    size_t nl = grid.find('\n', start);
    out.push_back(ParseDecimal(grid.substr(start, nl - start)));
    start = nl + 1;
  }
  return out;
}

// Returns a copy of deck d's record, taken while the engine lock is held so that the engine cannot
// change it mid-read.
SongRecord Deck(int d) {
  auto lock = LockEngine();
  return Decks[static_cast<size_t>(d)];
}

// One beat-grid case: the stored beat list text, the begin and end seconds, the intro loop's
// begin, end and repeat count, and the expected entries as pairs of a 1-based entry number and
// seconds.
struct GridCase {
  const char* name;
  std::string list;
  double begin, end;
  std::string loopStart, loopEnd;
  int repeat;
  std::vector<std::pair<int, double>> expect;  // (entry from 1, seconds)
};

class BeatGridTest : public ::testing::TestWithParam<GridCase> {};

// Every grid holds exactly 32 newline-terminated entries, and only the listed entries are checked,
// to within 1e-9 seconds.
TEST_P(BeatGridTest, Entries) {
  const GridCase& c = GetParam();
  SongRecord rec;
  rec.introloopstart = c.loopStart;
  rec.introloopend = c.loopEnd;
  rec.introlooprepeat = c.repeat;
  const std::string grid = BuildBeatGridFor(c.list, c.begin, c.end, rec, 1);
  std::vector<double> v = GridValues(grid);
  ASSERT_EQ(v.size(), 32u) << grid;
  EXPECT_EQ(grid.back(), '\n');
  for (auto [k, seconds] : c.expect) EXPECT_NEAR(v[static_cast<size_t>(k - 1)], seconds, 1e-9) << "entry " << k;
}

// Without a list, the 16 seconds from 10 to 26 split into 32 steps of 0.5, so entry 32 is 10 + 31
// × 0.5 = 25.5. A 2-second loop repeated 4 times adds 8 seconds: 24 / 32 = 0.75 per step, so entry
// 32 is 33.25. An entry with no stored beat, whether empty or past the list, takes begin + (k − 1)
// × step. For example, entry 4 of the CrLf case is 11.5, while its stored 10.6 stays as entry 3.
INSTANTIATE_TEST_SUITE_P(
    Grids, BeatGridTest,
    ::testing::Values(
        GridCase{"EvenWithoutList", "", 10, 26, "", "", 0, {{1, 10}, {2, 10.5}, {3, 11}, {32, 25.5}}},
        GridCase{"LoopLengthensInterval", "", 10, 26, "00.12.0000", "00.14.0000", 4, {{1, 10}, {2, 10.75}, {32, 33.25}}},
        GridCase{"FirstBeatAfterBeginGetsBegin", "00.11.0000\\n00.11.5000", 10, 26, "", "", 0,
                 {{1, 10}, {2, 11}, {3, 11.5}, {4, 11.5}, {5, 12}}},
        GridCase{"FirstBeatAtBeginNothingPrepended", "00.10.0000\\n00.10.5000", 10, 26, "", "", 0,
                 {{1, 10}, {2, 10.5}, {3, 11}}},
        GridCase{"CrLfLeavesEmptyFieldsEvenlySpaced", "00:10.0000\r\n00:10.6000\r\n", 10, 26, "", "", 0,
                 {{1, 10}, {2, 10.5}, {3, 10.6}, {4, 11.5}}},
        GridCase{"BackslashRSeparates", "00.10.0000\\r00.10.7000", 10, 26, "", "", 0, {{1, 10}, {2, 10.7}, {3, 11}}}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

// Beats 100 to 139 are stored and the first one equals begin, so nothing is prepended. Entry 32 is
// then stored beat 131, and the last 8 beats are ignored.
TEST(BeatGrid, OnlyTheFirst32StoredBeatsAreUsed) {
  std::string list;
  for (int k = 0; k < 40; ++k) list += std::to_string(100 + k) + "\\n";
  SongRecord rec;
  std::vector<double> v = GridValues(BuildBeatGridFor(list, 100, 116, rec, 0));
  ASSERT_EQ(v.size(), 32u);
  EXPECT_DOUBLE_EQ(v[31], 131);
}

// With a 0.5 step from 12.5, whole values are written without a decimal part. The first 10
// characters hold "12.5", "13" and the start of "13.5".
TEST(BeatGrid, EntriesUseTheNumberRule) {
  SongRecord rec;
  EXPECT_EQ(BuildBeatGridFor("", 12.5, 28.5, rec, 1).substr(0, 10), "12.5\n13\n13");
}

TEST(SongNameFromFileName, Cases) {
  // The doubled backslash and the slash both end the folder part, and a ".mp3" extension is
  // dropped. "a.b c" and "trailing." come back whole.
  EXPECT_EQ(SongNameFromFileName("Sets\\\\Live Mix.mp3"), "Live Mix");
  EXPECT_EQ(SongNameFromFileName("Sets/Live Mix.mp3"), "Live Mix");
  EXPECT_EQ(SongNameFromFileName("a.b c"), "a.b c");
  EXPECT_EQ(SongNameFromFileName("trailing."), "trailing.");
  EXPECT_EQ(SongNameFromFileName("noext"), "noext");
}

using LoadSongRecordTest = PlayerTest;

// Upper-casing handles UTF-8: é becomes É, while ß stays as it is. The break loop's repeat count
// is zeroed because its begin text is empty. The last argument 1 leads to a stream being opened,
// as the channel check shows.
TEST_F(LoadSongRecordTest, FillsTheDeckInUpperCaseWithGridsAndStream) {
  TestSong s;
  s.artist = "Café del Mar";
  s.title = "straße";
  s.genre = "house";
  s.introloopstart = "00.12.0000";
  s.introlooprepeat = 3;
  s.breakloopstart = "";
  s.breaklooprepeat = 5;
  auto ids = AddSongs({s});
  ASSERT_TRUE(LoadSongRecord(1, SongQueryById(ids[0]), 0, 1));
  SongRecord d = Deck(1);
  EXPECT_EQ(d.id, ids[0]);
  EXPECT_EQ(d.artist, "CAFÉ DEL MAR");
  EXPECT_EQ(d.title, "STRAßE");  // ß has no one-letter capital
  EXPECT_EQ(d.genre, "HOUSE");
  EXPECT_DOUBLE_EQ(d.introstart, 10);
  EXPECT_DOUBLE_EQ(d.breakend, 216);
  EXPECT_EQ(d.introlooprepeat, 3);  // only the begin text is tested
  EXPECT_EQ(d.breaklooprepeat, 0);  // no break loop begin
  EXPECT_EQ(d.path, PathConfig.MusicPath + "song" + std::to_string(ids[0]) + ".mp3");
  EXPECT_EQ(GridValues(d.breakbeatgrid).size(), 32u);
  ASSERT_NE(d.channel, 0u);
  EXPECT_EQ(FakeAudio().streams[d.channel].flags, 0x80220100u);
}

// Only the artist falls back to the file name, without its extension and without upper-casing; the
// title stays empty.
TEST_F(LoadSongRecordTest, EmptyArtistAndTitleTakeTheFileName) {
  TestSong s;
  s.artist = "";
  s.title = "";
  s.filename = "Live mix.mp3";
  auto ids = AddSongs({s});
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 0, 0));
  EXPECT_EQ(Deck(0).artist, "Live mix");
  EXPECT_EQ(Deck(0).title, "");
}

// A query that finds no row clears only the id and the path. The artist and bpm stay from the
// earlier row, which holds the fixture's values "ARTIST" and 124.
TEST_F(LoadSongRecordTest, NoRowChangesOnlyIdAndPath) {
  TestSong s;
  auto ids = AddSongs({s});
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 0, 0));
  EXPECT_FALSE(LoadSongRecord(0, SongQueryById(999), 0, 1));
  SongRecord d = Deck(0);
  EXPECT_EQ(d.id, 0);
  EXPECT_EQ(d.path, "");
  EXPECT_EQ(d.artist, "ARTIST");
  EXPECT_DOUBLE_EQ(d.bpm, 124);
  EXPECT_EQ(d.channel, 0u);  // no stream was asked for before, none opened now
}

// A song whose file is gone is skipped: its id is noted, but the deck reads
// as empty (no transition is armed towards it) and keeps nothing of it.
TEST_F(LoadSongRecordTest, MissingFileIsSkippedAndLeavesTheDeckEmpty) {
  TestSong a;
  TestSong b;
  b.artist = "Gone";
  b.bpm = 130;
  b.createFile = false;
  auto ids = AddSongs({a, b});
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 0, 1));
  const uint32_t kept = Deck(0).channel;
  // This load returns its outcome, the song id and a reason instead of a bare success flag.
  const SongLoad load = LoadSong(0, SongQueryById(ids[1]), 0, 1);
  EXPECT_EQ(load.outcome, LoadOutcome::kSkipped);
  EXPECT_EQ(load.id, ids[1]);
  EXPECT_EQ(load.reason, "file missing");
  SongRecord d = Deck(0);
  EXPECT_EQ(d.id, ids[1]);
  EXPECT_EQ(d.artist, "ARTIST");
  EXPECT_DOUBLE_EQ(d.bpm, 124);
  EXPECT_TRUE(d.path.empty());
  EXPECT_EQ(d.channel, 0u);
  EXPECT_TRUE(FakeAudio().streams[kept].freed);  // it played in no mixer
}

// The file name "-" counts as no file name. The id is still recorded, but no path is set.
TEST_F(LoadSongRecordTest, EmptyFileNameFails) {
  TestSong s;
  s.filename = "-";
  auto ids = AddSongs({s});
  EXPECT_FALSE(LoadSongRecord(0, SongQueryById(ids[0]), 0, 0));
  EXPECT_EQ(Deck(0).id, ids[0]);
  EXPECT_EQ(Deck(0).path, "");
}

// Mode 1 only records the new id and appends it to the playlist, both in the table and in the
// engine's list. The grids and stream of the earlier load stay.
TEST_F(LoadSongRecordTest, AddingModeAppendsARowAndLeavesGridsAndStream) {
  TestSong s;
  auto ids = AddSongs({s, s});
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 0, 1));
  const SongRecord before = Deck(0);
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[1]), 1, 1));
  SongRecord d = Deck(0);
  EXPECT_EQ(d.id, ids[1]);
  EXPECT_EQ(d.channel, before.channel);
  EXPECT_EQ(d.introbeatgrid, before.introbeatgrid);
  EXPECT_EQ(PlaylistTableRowCount(), 1);
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistRowCount, 1);
  EXPECT_EQ(PlaylistIds[0], ids[1]);
}

// Loading over a stream that no mixer plays frees it, which leaves exactly one live stream.
TEST_F(LoadSongRecordTest, ReplacedStreamIsFreedUnlessAMixerPlaysIt) {
  TestSong s;
  auto ids = AddSongs({s, s});
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 0, 1));
  const uint32_t first = Deck(0).channel;
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[1]), 0, 1));
  EXPECT_TRUE(FakeAudio().streams[first].freed);
  EXPECT_EQ(LiveFakeStreams().size(), 1u);

  // A stream plugged into a mixer belongs to the mixer: left alone.
  const uint32_t playing = Deck(0).channel;
  // A 44100 Hz stereo mixer takes the deck's stream. The next load must leave that stream unfreed.
  const uint32_t mixer = BASS_Mixer_StreamCreate(44100, 2, 0);
  ASSERT_TRUE(BASS_Mixer_StreamAddChannel(mixer, playing, 0));
  ASSERT_TRUE(LoadSongRecord(0, SongQueryById(ids[0]), 0, 1));
  EXPECT_FALSE(FakeAudio().streams[playing].freed);
}

}  // namespace
