// The candidate table of a random mix: the same songs as the selection query
// texts for every state, a uniform draw, changes of the collection seen at the
// next pick, and the query texts wherever the table cannot answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "collection/music_table.h"
#include "common/number_text.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/new_mix.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/next_song.h"
#include "player/songs/playlist_table.h"
#include "player/songs/selection_rules.h"
#include "player/songs/song_candidates.h"
#include "player/songs/song_database.h"
#include "player/songs/song_loading.h"
#include "player_fixture.h"

namespace {

constexpr std::string_view kQueryHead = "SELECT * FROM music WHERE ";
constexpr std::string_view kQueryTail = " ORDER BY RANDOM() LIMIT 1";

// The WHERE conditions of a selection query text.
std::string WhereOf(const std::string& query) {
  EXPECT_EQ(query.rfind(kQueryHead, 0), 0u) << query;
  EXPECT_TRUE(query.size() >= kQueryTail.size() &&
              query.compare(query.size() - kQueryTail.size(), kQueryTail.size(), kQueryTail) == 0)
      << query;
  return query.substr(kQueryHead.size(), query.size() - kQueryHead.size() - kQueryTail.size());
}

// The ids SQLite finds for the conditions of `query` plus " AND id <> N" for
// each extra id, in ascending order.
std::vector<int64_t> SqliteIds(const std::string& query, const SongIdSet& extra) {
  std::string sql = "SELECT id FROM music WHERE " + WhereOf(query);
  for (int64_t id : extra) sql += " AND id <> " + std::to_string(id);
  return QuerySongIntegers(sql + " ORDER BY id", {}, {});
}

// Sets the rows of the playlist: their ids, last row last.
void SetRows(const std::vector<int64_t>& ids) {
  auto lock = LockEngine();
  PlaylistIds.fill(0);
  for (size_t i = 0; i < ids.size(); ++i) PlaylistIds[i] = ids[i];
  PlaylistRowCount = static_cast<int64_t>(ids.size());
}

class SongCandidatesTest : public PlayerTest {
 protected:
  // A writer connection of its own, as the collection editor holds one.
  os::SqliteDb Writer() {
    os::SqliteDb db;
    EXPECT_TRUE(db.Open(databasePath_, os::DbOpenMode::kReadWrite));
    return db;
  }
  // A stand-in audio file in the music folder.
  void MakeFile(const std::string& name) { std::ofstream(musicDir_ + name).put('\0'); }
};

// The generated collection of the differential test: every combination of
// the four intro flags, flags and bpms of every storage type SQLite may hold,
// songs sitting exactly on the window bounds the states produce and on the
// doubles next to them, and filter columns with and without matches.
struct DifferentialCollection {
  std::vector<double> bases;  // BPMs the states centre their windows on
  std::vector<float> ranges;
  std::vector<int64_t> ids;   // every id in the table
  std::vector<std::pair<double, int64_t>> numeric;  // (bpm, id) of the songs with a numeric bpm, by bpm
};

// The texts of the window bounds a state around `base` can write.
std::vector<std::string> BoundTexts(double base, const std::vector<float>& ranges) {
  std::vector<std::string> texts = {FormatNumber(base), FormatNumber(base + 1), FormatNumber(base - 1)};
  for (float r : ranges) {
    texts.push_back(FormatNumber(base - static_cast<double>(r)));
    texts.push_back(FormatNumber(base + static_cast<double>(r)));
  }
  return texts;
}

// HardBases: `wanted` bases one of whose bound texts SQLite reads as another
// double than the nearest one, so a song stored under that text is decided
// only by SQLite's own reading.
std::vector<double> HardBases(const os::SqliteDb& db, const std::vector<float>& ranges, size_t wanted) {
  os::SqliteStatement cast;
  EXPECT_TRUE(cast.Prepare(db, "SELECT CAST(?1 AS REAL)"));
  std::vector<double> bases;
  for (int k = 0; k < 20000 && bases.size() < wanted; ++k) {
    const double base = 112 + static_cast<double>(k) * 0.0013717;
    for (const std::string& text : BoundTexts(base, ranges)) {
      cast.Reset();
      cast.BindText(1, text);
      EXPECT_EQ(cast.Step(), os::StepResult::kRow);
      if (cast.ColumnDouble(0) != std::strtod(text.c_str(), nullptr)) {
        bases.push_back(base);
        break;
      }
    }
  }
  return bases;
}

DifferentialCollection MakeDifferentialCollection(const std::string& path) {
  DifferentialCollection c;
  c.ranges = {0.5f, 0.7f, 1.3f, 2.0f, 3.3f, 0.0f};
  c.bases = {118, 120.5, 122.123, 124, 124.7, 126.05, 127.3, 128, 129.999, 131.25};
  EXPECT_TRUE(CreateMusicDatabase(path));
  os::SqliteDb db;
  EXPECT_TRUE(db.Open(path, os::DbOpenMode::kReadWrite));
  for (double base : HardBases(db, c.ranges, 10)) c.bases.push_back(base);
  EXPECT_GE(c.bases.size(), 15u) << "too few bounds that SQLite reads apart from the nearest double";

  EXPECT_TRUE(db.Exec("BEGIN"));
  os::SqliteStatement st;
  EXPECT_TRUE(st.Prepare(db,
                         "INSERT INTO music (id, artist, title, bpm, introbass, introvocal, intromelody, introbeats, "
                         "genre, country, year, filename) VALUES (?1, ?2, 'T', ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'x.mp3')"));
  std::mt19937_64 rng(20261212);
  const auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  const std::vector<std::string> genres = {"House", "Techno", "Drum 'n' Bass", "house"};
  const std::vector<std::string> countries = {"Netherlands", "Belgium", ""};
  int i = 0;
  // One song: `bindBpm` binds its bpm; flags, filter columns and the id vary
  // with the running number.
  const auto insert = [&](const auto& bindBpm, std::optional<int64_t> id = std::nullopt) {
    st.Reset();
    if (id) {
      st.BindInt64(1, *id);
    } else {
      st.BindNull(1);
    }
    st.BindText(2, "A" + std::to_string(i % 3 + 1));
    bindBpm();
    const int combo = i % 16;
    for (int f = 0; f < 4; ++f) st.BindInt64(4 + f, (combo >> f) & 1);
    if (i % 7 == 3) {  // one flag in another storage type
      const int f = 4 + static_cast<int>(pick(4));
      switch (i / 7 % 5) {
        case 0: st.BindNull(f); break;
        case 1: st.BindText(f, ""); break;
        case 2: st.BindInt64(f, 2); break;
        case 3: st.BindText(f, "0"); break;
        default: st.BindDouble(f, 0.0); break;
      }
    }
    if (i % 11 == 5) {
      st.BindNull(8);
    } else {
      st.BindText(8, genres[pick(genres.size())]);
    }
    st.BindText(9, countries[pick(countries.size())]);
    if (i % 2 == 0) {
      st.BindInt64(10, i % 4 == 0 ? 1999 : 2001);
    } else {
      st.BindText(10, i % 3 == 0 ? "1999" : "n/a");
    }
    EXPECT_EQ(st.Step(), os::StepResult::kDone) << db.ErrorText();
    ++i;
  };

  for (int k = 0; k < 800; ++k) {
    if (k % 8 == 7) {
      insert([&] { st.BindText(3, FormatNumber(118 + 0.25 * static_cast<double>(pick(57)))); });
    } else {
      insert([&] { st.BindText(3, FormatNumber(static_cast<double>(112000 + pick(24001)) / 1000.0)); });
    }
  }
  // Bpms that no window can hold, or that compare as numbers only after
  // SQLite's conversion.
  const std::vector<std::function<void()>> odd = {
      [&] { st.BindNull(3); },          [&] { st.BindText(3, ""); },       [&] { st.BindText(3, "abc"); },
      [&] { st.BindText(3, "124abc"); }, [&] { st.BindInt64(3, 124); },     [&] { st.BindDouble(3, 124.0); },
      [&] { st.BindText(3, " 125 "); },  [&] { st.BindText(3, "-5"); },     [&] { st.BindText(3, "1.2e2"); },
  };
  for (int k = 0; k < 45; ++k) insert(odd[static_cast<size_t>(k) % odd.size()]);
  insert([&] { st.BindText(3, "124"); }, 0);  // ids the database never assigns, but accepts
  insert([&] { st.BindText(3, "124.5"); }, -3);
  // Songs on every bound text, and on the doubles around its nearest reading.
  for (double base : c.bases) {
    for (const std::string& text : BoundTexts(base, c.ranges)) {
      insert([&] { st.BindText(3, text); });
      const double v = std::strtod(text.c_str(), nullptr);
      for (double x : {v, std::nextafter(v, 0.0), std::nextafter(v, 1000.0)}) insert([&] { st.BindDouble(3, x); });
    }
  }
  st.Finish();
  EXPECT_TRUE(db.Exec("INSERT INTO music (bpm, introbass, introvocal, intromelody, introbeats, filename) VALUES "
                      "(x'313234', 0, 0, 0, 0, 'x.mp3')"));
  EXPECT_TRUE(db.Exec("COMMIT"));
  os::SqliteStatement ids;
  EXPECT_TRUE(ids.Prepare(db, "SELECT id FROM music"));
  while (ids.Step() == os::StepResult::kRow) c.ids.push_back(ids.ColumnInt64(0));
  os::SqliteStatement numeric;
  EXPECT_TRUE(numeric.Prepare(db, "SELECT bpm, id FROM music WHERE typeof(bpm) IN ('integer', 'real') ORDER BY bpm"));
  while (numeric.Step() == os::StepResult::kRow) c.numeric.emplace_back(numeric.ColumnDouble(0), numeric.ColumnInt64(1));
  return c;
}

TEST_F(SongCandidatesTest, SameSongsAsTheQueryTextsInEveryState) {
  const DifferentialCollection c = MakeDifferentialCollection(databasePath_);
  ASSERT_TRUE(OpenSongDatabase(databasePath_));
  StartSongCandidates();

  struct Filters {
    std::string genres, countries, years, artists;
  };
  const std::vector<Filters> filters = {
      {"", "", "", ""},
      {"House", "", "", ""},
      {"House,Techno", "Netherlands", "", ""},
      {"Drum 'n' Bass", "", "1999", ""},
      {"house", "Belgium,Netherlands", "2001,1999", "A2,A3"},
      {"Polka", "", "", ""},
  };
  const std::vector<std::pair<int64_t, int64_t>> dbBounds = {{90, 140}, {118, 131}, {123, 126}, {124, 124}};
  std::mt19937_64 rng(42);
  const auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  const auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };

  const int states = 2400;
  int nonEmpty = 0, relaxedWider = 0, failures = 0;
  for (int s = 0; s < states && failures < 5; ++s) {
    const Filters& f = filters[static_cast<size_t>(s / 100) % filters.size()];
    MixSettings.MixGenres = f.genres;
    MixSettings.MixCountries = f.countries;
    MixSettings.MixYears = f.years;
    MixSettings.MixArtists = f.artists;
    const int sort = static_cast<int>(pick(10));
    MixSettings.SortBPM = sort < 6 ? 0 : sort < 8 ? 1 : sort < 9 ? 2 : 5;
    MixSettings.BpmRange = c.ranges[pick(c.ranges.size())];
    if (chance(10)) MixSettings.BpmRange = static_cast<float>(pick(1000)) / 100.0f;
    MixSettings.LastSongsToIgnore = static_cast<int32_t>(pick(26));
    MixSettings.MixBasses = static_cast<uint8_t>(pick(2));
    MixSettings.MixVocals = static_cast<uint8_t>(pick(2));
    MixSettings.MixMelodies = static_cast<uint8_t>(pick(2));
    MixSettings.MixMelodiesVocals = static_cast<uint8_t>(pick(2));
    MixSettings.MixBeats = static_cast<uint8_t>(pick(2));
    MixSettings.MixExplicit = static_cast<uint8_t>(pick(2));
    MixSettings.StrictFormat = static_cast<uint8_t>(pick(2));
    const auto& bounds = dbBounds[pick(dbBounds.size())];
    DbMinBpm = bounds.first;
    DbMaxBpm = bounds.second;

    double centre = 0;
    {
      auto lock = LockEngine();
      const double base = c.bases[pick(c.bases.size())];
      MixBpm = chance(70) ? base : 110 + static_cast<double>(pick(30000)) / 1000.0;
      LastAddedBpm = chance(70) ? c.bases[pick(c.bases.size())] : 110 + static_cast<double>(pick(30000)) / 1000.0;
      centre = MixSettings.SortBPM == 1 || MixSettings.SortBPM == 2 ? LastAddedBpm : MixBpm;
      SongRecord& d = Decks[static_cast<size_t>(CurrentDeck)];
      d.breakbass = static_cast<uint8_t>(pick(2));
      d.breakvocal = static_cast<uint8_t>(pick(2));
      d.breakmelody = static_cast<uint8_t>(pick(2));
      d.breakbeats = static_cast<uint8_t>(pick(2));
    }
    // Recent rows and extra ids are mostly songs of the window, as in a mix.
    const auto nearFrom = std::lower_bound(c.numeric.begin(), c.numeric.end(), std::make_pair(centre - 4, int64_t{0}));
    const auto nearTo = std::lower_bound(c.numeric.begin(), c.numeric.end(), std::make_pair(centre + 4, int64_t{0}));
    const auto someId = [&]() -> int64_t {
      if (chance(5)) return chance(50) ? 99999 : -3;
      if (nearTo > nearFrom && chance(65)) return (nearFrom + static_cast<long>(pick(static_cast<size_t>(nearTo - nearFrom))))->second;
      return c.ids[pick(c.ids.size())];
    };
    if (chance(30)) MixSettings.LastSongsToIgnore = 0;
    std::vector<int64_t> rows(1 + pick(40));
    for (int64_t& id : rows) id = someId();
    SetRows(rows);
    SongIdSet extra;
    for (size_t k = pick(4); k > 0; --k) extra.insert(someId());

    const SelectionQueries q = RandomSelectionQueries();
    std::vector<std::string> texts = {q.first};
    if (!q.retry1.empty()) texts.push_back(q.retry1);
    if (!q.retry2.empty()) texts.push_back(q.retry2);
    const auto lists = SongCandidateLists(extra);
    ASSERT_TRUE(lists.has_value()) << q.first;
    ASSERT_EQ(lists->size(), texts.size()) << q.first;
    for (size_t k = 0; k < texts.size(); ++k) {
      const std::vector<int64_t> expected = SqliteIds(texts[k], extra);
      if (expected != (*lists)[k]) {
        ++failures;
        ADD_FAILURE() << "state " << s << ": " << texts[k] << " with " << extra.size() << " extra ids";
      }
    }
    if (!(*lists)[0].empty()) ++nonEmpty;
    if (lists->size() > 1 && lists->back().size() > (*lists)[0].size()) ++relaxedWider;
    TakeQueries();
  }
  // The states reach both songs and relaxations, so agreement means something.
  EXPECT_GT(nonEmpty, states / 3);
  EXPECT_GT(relaxedWider, states / 10);
}

// A small collection around 124 BPM for picks that load their songs.
class CandidatePickTest : public SongCandidatesTest {
 protected:
  void SetUp() override {
    SongCandidatesTest::SetUp();
    MixSettings.BpmRange = 2;
    MixSettings.LastSongsToIgnore = 0;
    MixSettings.MixExplicit = 0;
    MixSettings.StrictFormat = 0;
  }
  // Window 122 to 126 around MixBpm 124, row 0 holding `rowZero`.
  void PrepareMix(int64_t rowZero) {
    DbMinBpm = 90;
    DbMaxBpm = 140;
    SetRows({rowZero});
    ClearPlaylistRows();
    AppendPlaylistRow(PlaylistRow{});
    auto lock = LockEngine();
    MixBpm = 124;
  }
  // One random pick as the building makes it; the id it added, 0 when none.
  // The added row is taken off again, so every pick starts alike.
  int64_t PickOnce(const SongIdSet& extra = {}) {
    int deck = 0;
    {
      auto lock = LockEngine();
      deck = CurrentDeck;
    }
    const std::optional<bool> loaded = PickFromSongCandidates(deck, extra);
    EXPECT_TRUE(loaded.has_value());
    auto lock = LockEngine();
    const int64_t id = PlaylistRowCount > 1 ? PlaylistIds[1] : 0;
    PlaylistRowCount = 1;
    PlaylistTable.rows.resize(1);
    return loaded.value_or(false) ? id : 0;
  }
};

TEST_F(CandidatePickTest, DrawsEveryMatchAlikeAndNothingElse) {
  // The last song's break has bass and MixBasses is off: only intros without
  // bass follow. Row 0's song is excluded by the recent-rows rule, one more
  // song by the caller.
  MixSettings.MixBasses = 0;
  MixSettings.LastSongsToIgnore = 3;
  std::vector<TestSong> songs;
  for (double bpm : {122.0, 126.0}) songs.push_back(TestSong{.bpm = bpm, .breakbass = 1});
  for (int i = 0; i < 8; ++i) songs.push_back(TestSong{.bpm = 122.5 + 0.4 * i, .breakbass = 1});
  for (int i = 0; i < 3; ++i) songs.push_back(TestSong{.bpm = 123.0 + i, .introbass = 1, .breakbass = 1});
  songs.push_back(TestSong{.bpm = 124, .breakbass = 1});
  const std::vector<int64_t> ids = AddSongs(songs);
  const int64_t rowZero = ids.back();
  const int64_t skipped = ids[4];
  PrepareMix(rowZero);
  {
    auto lock = LockEngine();
    Decks[static_cast<size_t>(CurrentDeck)].breakbass = 1;
  }
  StartSongCandidates();

  std::map<int64_t, int> counts;
  const int picks = 1400;
  for (int i = 0; i < picks; ++i) ++counts[PickOnce({skipped})];
  const std::vector<int64_t> allowed = {ids[2], ids[3], ids[5], ids[6], ids[7], ids[8], ids[9]};
  EXPECT_EQ(counts.size(), allowed.size());
  for (int64_t id : allowed) {
    // 200 expected; a fixed seed makes the counts repeatable.
    EXPECT_GT(counts[id], 140) << id;
    EXPECT_LT(counts[id], 260) << id;
  }
}

TEST_F(CandidatePickTest, ReadsOnlyTheChosenRowWhenTheTableAnswers) {
  const std::vector<int64_t> ids = AddSongs(SpreadSongs(6));
  PrepareMix(ids[0]);
  StartSongCandidates();
  TakeQueries();
  // The first pick reads the table, the window's bounds as SQLite reads them
  // and the row; a pick in the same window only the row; a moved window its
  // bounds again.
  struct Pick {
    double mixBpm;
    size_t queries;
  };
  const std::vector<Pick> picks = {{124, 3}, {124, 1}, {124, 1}, {124.5, 2}, {124.5, 1}, {124, 2}};
  for (const Pick& p : picks) {
    {
      auto lock = LockEngine();
      MixBpm = p.mixBpm;
    }
    const int64_t id = PickOnce();
    ASSERT_NE(id, 0);
    const std::vector<std::string> q = TakeQueries();
    EXPECT_EQ(std::count(q.begin(), q.end(), SongQueryById(id)), 1);
    for (const std::string& text : q) EXPECT_EQ(text.find("RANDOM()"), std::string::npos) << text;
    EXPECT_EQ(q.size(), p.queries) << p.mixBpm;
  }
}

TEST_F(CandidatePickTest, AddedAndDeletedSongsAreSeenAtTheNextPick) {
  MixSettings.MaxSongs = "3";
  MixSettings.FirstSongBpm = 124;
  // 100 and 130 keep the collection's bounds away from the window.
  std::vector<TestSong> songs = {TestSong{.bpm = 124.2}, TestSong{.bpm = 124.4}, TestSong{.bpm = 100},
                                 TestSong{.bpm = 130}};
  const std::vector<int64_t> ids = AddSongs(songs);
  StartNewMix();  // a running mix with its table
  ASSERT_GE(PlaylistTableRowCount(), 2);
  PrepareMix(ids[2]);

  os::SqliteDb writer = Writer();
  ASSERT_TRUE(writer.Exec("DELETE FROM music WHERE id=" + std::to_string(ids[0])));
  TakeQueries();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(PickOnce(), ids[1]);
  const std::vector<std::string> q = TakeQueries();
  EXPECT_EQ(std::count(q.begin(), q.end(), SongQueryById(ids[0])), 0);

  MakeFile("added.mp3");
  ASSERT_TRUE(writer.Exec("INSERT INTO music (id, artist, title, bpm, introstart, introend, breakstart, breakend, "
                          "introbass, introvocal, intromelody, introbeats, filename) VALUES (500, 'New', 'Song', "
                          "'124.3', '00.10.0000', '00.26.0000', '03.20.0000', '03.36.0000', 0, 0, 0, 1, 'added.mp3')"));
  std::map<int64_t, int> counts;
  for (int i = 0; i < 40; ++i) ++counts[PickOnce()];
  EXPECT_GT(counts[500], 0);
  EXPECT_GT(counts[ids[1]], 0);
  EXPECT_EQ(counts.size(), 2u);
}

TEST_F(CandidatePickTest, TheQueryTextsRunWhereTheTableCannotAnswer) {
  struct Case {
    std::string name;
    bool started;
    std::string extraBpm;  // "" or an SQL value for one more song in the window
    double mixBpm;
    bool tableAnswers;  // else the first query text runs
  };
  const std::vector<Case> cases = {
      {"a mix started", true, "", 124, true},
      {"no mix started", false, "", 124, false},
      {"an integer bpm beyond the exact doubles", true, "9007199254740993", 124, false},
      {"a window bound that is no number", true, "", INFINITY, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int64_t> ids = AddSongs(SpreadSongs(4));
    if (!c.extraBpm.empty()) {
      ASSERT_TRUE(Writer().Exec("INSERT INTO music (bpm, filename) VALUES (" + c.extraBpm + ", 'x.mp3')"));
    }
    PrepareMix(ids[0]);
    {
      auto lock = LockEngine();
      MixBpm = c.mixBpm;
    }
    if (c.started) {
      StartSongCandidates();
    } else {
      ResetSongCandidates();
    }
    const std::string first = RandomSelectionQueries().first;
    TakeQueries();
    SelectNextSong(1);
    const std::vector<std::string> q = TakeQueries();
    EXPECT_EQ(std::count(q.begin(), q.end(), first), c.tableAnswers ? 0 : 1);
    std::filesystem::remove(databasePath_);
  }
}

}  // namespace
