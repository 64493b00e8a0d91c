// The rows of a generated collection read back through SQLite: every column in
// the form the collection editor stores, every marker on the song's beat grid
// and in the order the editor's placement rules allow.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>

#include "common/number_text.h"
#include "common/time_text.h"
#include "demo_test_support.h"
#include "platform/os/files.h"
#include "tools/demo_collection/jingle_row.h"
#include "tools/demo_collection/music_row.h"

namespace {

using demo_test::Row;

// Indices into a row read with SELECT *, so their order must follow the music table's column
// order; kColumns is the column count each row is checked against.
enum Col {
  kId, kArtist, kTitle, kBpm, kIntroPrefix, kIntroFade, kIntroStart, kIntroEnd, kIntroBeatList, kIntroBass,
  kIntroVocal, kIntroMelody, kIntroBeats, kBreakFade, kBreakStart, kBreakEnd, kBreakBeatList, kBreakBass,
  kBreakVocal, kBreakMelody, kBreakBeats, kGenre, kFilename, kSleeve, kYear, kLabel, kCatno, kCountry,
  kBreakMute, kBreakContinue, kIntroLoopStart, kIntroLoopEnd, kBreakLoopStart, kBreakLoopEnd,
  kIntroLoopRepeat, kBreakLoopRepeat, kSkipStart, kSkipEnd, kColumns
};

// Shape patterns for HasShape. The stored form separates minutes and seconds with a dot; the shown
// form uses a colon.
const std::string kStoredTime = "99.99.9999";
const std::string kShownTime = "99:99.9999";

// SectionBpm: the documented rule: 32 beats over the section, its loop counted
// `repeat` more times; single precision; 0 outside 60..170.
float SectionBpm(const Row& r, int begin, int end, int loop_begin, int loop_end, int repeat) {
  // Worked example: an intro from 00.10.0000 to 00.25.0000 spans 15 s, and 60 / (15 / 32) gives
  // 128 BPM.
  double span = ParseTime(r.text[end]) - ParseTime(r.text[begin]);
  if (!r.text[loop_begin].empty() && !r.text[loop_end].empty()) {
    // A loop counts only when both of its ends are set; for example, a 3.75 s loop repeated 4
    // times adds 15 s, so the span becomes 30 s and the result 64 BPM.
    span += std::stoi(r.text[repeat]) * (ParseTime(r.text[loop_end]) - ParseTime(r.text[loop_begin]));
  }
  const float bpm = static_cast<float>(60.0 / (span / 32));
  // Out of the window 0 is returned, which the row test rejects with ASSERT_NE; for example, 32.1
  // s gives 59.8 BPM and so 0.
  return bpm < 60 || bpm > 170 ? 0.0f : bpm;
}

// BeatList: the entries of a stored beat list and the separator sequence used.
std::vector<std::string> BeatEntries(const std::string& stored, std::string& separator) {
  // Each entry must end in a backslash plus one character, and that two-character sequence is the
  // separator. For example, "00:04.4687\n" with a literal backslash gives one entry and the
  // separator "\n". Every later separator must equal the first one.
  std::vector<std::string> entries;
  separator.clear();
  size_t from = 0;
  while (from < stored.size()) {
    const size_t at = stored.find('\\', from);
    // A list with no further backslash, or with a lone backslash as its last character, fails the
    // test and stops the split.
    if (at == std::string::npos || at + 1 >= stored.size()) {
      ADD_FAILURE() << "beat list does not end with a separator: " << stored;
      break;
    }
    const std::string sep = stored.substr(at, 2);
    if (separator.empty()) separator = sep;
    EXPECT_EQ(sep, separator) << stored;
    entries.push_back(stored.substr(from, at - from));
    // Skips both separator characters so that the next entry starts right after them.
    from = at + 2;
  }
  return entries;
}

// The collections whose rows are checked: short songs with every marker kind
// and MP3s, and full-length songs with their breakdown and skip ranges.
struct RowsCase {
  // Used as the map key in Generated and as the test-name suffix.
  const char* name;
  // The row count expected from the database.
  int songs;
  // Copied into the options after ShortOptions has built them.
  int body_beats;
  bool mp3;
};
// PrintTo: how test listings name a case.
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

const RowsCase kShortSongs{"short", 8, 16, true};
const RowsCase kFullSongs{"full", 4, 0, false};

struct GeneratedCollection {
  demo::DemoCollection collection;
  std::vector<Row> rows;
};

// Generated: the collection of `c` with its rows, made once per test process.
const GeneratedCollection& Generated(const RowsCase& c) {
  // Caching by case name lets the parameterised tests and HoldEveryMarkerKind share a single
  // generation per case. References into the map stay valid because std::map does not move its
  // elements when another one is inserted.
  static std::map<std::string, GeneratedCollection> cache;
  auto it = cache.find(c.name);
  if (it == cache.end()) {
    auto options = demo_test::ShortOptions(c.songs, 3, c.mp3);
    options.body_beats = c.body_beats;
    GeneratedCollection g;
    g.collection = demo_test::Generate(std::string("rows-") + c.name, options);
    // SELECT * returns the columns in table order, which is what the Col indices rely on.
    g.rows = demo_test::ReadRows(g.collection.data_folder + "database.sqlite", "SELECT * FROM music ORDER BY id");
    it = cache.emplace(c.name, std::move(g)).first;
  }
  return it->second;
}

class GeneratedRows : public ::testing::TestWithParam<RowsCase> {
 protected:
  // Only pointers into the cache are kept, so the rows are not copied for each test.
  void SetUp() override {
    const GeneratedCollection& g = Generated(GetParam());
    collection_ = &g.collection;
    rows_ = &g.rows;
  }
  const demo::DemoCollection* collection_ = nullptr;
  const std::vector<Row>* rows_ = nullptr;
};

// The name generator makes the test names end in the case name, such as "short" or "full".
INSTANTIATE_TEST_SUITE_P(Collections, GeneratedRows, ::testing::Values(kShortSongs, kFullSongs),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

TEST_P(GeneratedRows, EveryColumnHasItsStoredForm) {
  ASSERT_EQ(rows_->size(), static_cast<size_t>(GetParam().songs));
  for (size_t i = 0; i < rows_->size(); ++i) {
    const Row& r = (*rows_)[i];
    // Every row must have exactly kColumns columns before any of them is indexed by Col.
    ASSERT_EQ(r.text.size(), static_cast<size_t>(kColumns));
    SCOPED_TRACE("row " + r.text[kId]);
    EXPECT_EQ(r.text[kId], std::to_string(i + 1));
    for (int c : {kIntroPrefix, kIntroStart, kIntroEnd, kBreakStart, kBreakEnd, kIntroLoopStart, kIntroLoopEnd,
                  kBreakLoopStart, kBreakLoopEnd, kSkipStart, kSkipEnd}) {
      // Marker times are either empty or in the stored form, and SQLite reports them as text even
      // when they are empty.
      EXPECT_TRUE(r.text[c].empty() || demo_test::HasShape(r.text[c], kStoredTime)) << c << ": " << r.text[c];
      EXPECT_EQ(r.type[c], "text") << c;
    }
    // The four section bounds are never empty, unlike the optional markers.
    for (int c : {kIntroStart, kIntroEnd, kBreakStart, kBreakEnd}) EXPECT_FALSE(r.text[c].empty()) << c;
    // The mute and continue offsets keep the marker tools' form, with ':'.
    for (int c : {kBreakMute, kBreakContinue}) {
      EXPECT_TRUE(r.text[c].empty() || demo_test::HasShape(r.text[c], kShownTime)) << c << ": " << r.text[c];
    }
    // The sound flags are SQLite integers holding only 0 or 1.
    for (int c : {kIntroFade, kIntroBass, kIntroVocal, kIntroMelody, kIntroBeats, kBreakFade, kBreakBass,
                  kBreakVocal, kBreakMelody, kBreakBeats}) {
      EXPECT_EQ(r.type[c], "integer") << c;
      EXPECT_TRUE(r.text[c] == "0" || r.text[c] == "1") << c;
    }
    for (int c : {kYear, kIntroLoopRepeat, kBreakLoopRepeat}) EXPECT_EQ(r.type[c], "integer") << c;
    const int year = std::stoi(r.text[kYear]);
    EXPECT_TRUE(year >= 1991 && year <= 2024) << year;
    // Text columns must not be empty or have surrounding spaces, matching the trimming that the
    // INSERT test shows for " Night Ride ".
    for (int c : {kArtist, kTitle, kGenre, kLabel, kCatno, kCountry}) {
      ASSERT_FALSE(r.text[c].empty()) << c;
      EXPECT_NE(r.text[c].front(), ' ');
      EXPECT_NE(r.text[c].back(), ' ');
    }

    // The BPM: the marker rule in single precision, as a number text.
    const float bi = SectionBpm(r, kIntroStart, kIntroEnd, kIntroLoopStart, kIntroLoopEnd, kIntroLoopRepeat);
    const float bb = SectionBpm(r, kBreakStart, kBreakEnd, kBreakLoopStart, kBreakLoopEnd, kBreakLoopRepeat);
    ASSERT_NE(bi, 0.0f);
    ASSERT_NE(bb, 0.0f);
    // The stored BPM must equal, text for text, the float mean of both sections passed through
    // FormatNumber; for example, sections of 128 and 120 give "124".
    EXPECT_EQ(r.text[kBpm], FormatNumber(static_cast<double>((bi + bb) / 2.0f)));
    EXPECT_TRUE(r.type[kBpm] == "real" || r.type[kBpm] == "integer") << r.type[kBpm];
    const double bpm = std::stod(r.text[kBpm]);
    // The mean is checked against 117.5 to 132.5.
    EXPECT_TRUE(bpm >= 117.5 && bpm <= 132.5) << bpm;
  }
}

// Each music file sits one folder below the music root and exists once the root is prefixed.
// Sleeves are optional, but at least one row must have one.
TEST_P(GeneratedRows, PathsAreEscapedRootRelativeAndOpenJoinedToTheirRoot) {
  int sleeves = 0;
  for (const Row& r : *rows_) {
    SCOPED_TRACE(r.text[kFilename]);
    EXPECT_TRUE(demo_test::IsStoredPath(r.text[kFilename], 1, {".wav", ".mp3"}));
    EXPECT_TRUE(os::IsFile(collection_->roots.music + r.text[kFilename]));
    if (r.text[kSleeve].empty()) continue;
    ++sleeves;
    EXPECT_TRUE(demo_test::IsStoredPath(r.text[kSleeve], 1, {".jpg"}));
    const auto jpeg = os::ReadWholeFile(collection_->roots.sleeves + r.text[kSleeve]);
    ASSERT_TRUE(jpeg.has_value());
    // The sleeve file must begin with the JPEG start-of-image marker bytes.
    EXPECT_EQ(jpeg->substr(0, 3), "\xFF\xD8\xFF");
  }
  EXPECT_GT(sleeves, 0);
}

TEST_P(GeneratedRows, MarkersLieOnTheBeatGridInPlacementOrder) {
  for (const Row& r : *rows_) {
    SCOPED_TRACE("row " + r.text[kId]);
    // The beat length comes from the stored BPM, so 128 BPM gives 0.46875 s. Grid positions are
    // counted from the intro start, and the tolerance is 2e-3 beats, about 0.94 ms at 128 BPM.
    const double beat = 60.0 / std::stod(r.text[kBpm]);
    const double t0 = ParseTime(r.text[kIntroStart]);
    auto t = [&r](int c) { return ParseTime(r.text[c]); };
    auto on_grid = [&](double time, const char* what) {
      const double beats = (time - t0) / beat;
      EXPECT_NEAR(beats, std::round(beats), 2e-3) << what << " at " << time;
    };
    auto set = [&r](int c) { return !r.text[c].empty(); };

    on_grid(t(kIntroEnd), "intro end");
    on_grid(t(kBreakStart), "break begin");
    on_grid(t(kBreakEnd), "break end");
    EXPECT_LT(t(kIntroEnd), t(kBreakStart));
    // Each section plays 32 beats with its loop repeats.
    for (auto [b, e, lb, le, rep] : {std::array{kIntroStart, kIntroEnd, kIntroLoopStart, kIntroLoopEnd, kIntroLoopRepeat},
                                     std::array{kBreakStart, kBreakEnd, kBreakLoopStart, kBreakLoopEnd, kBreakLoopRepeat}}) {
      const int repeat = std::stoi(r.text[rep]);
      double span = t(e) - t(b);
      // Loop begin and end are either both set or both empty.
      EXPECT_EQ(set(lb), set(le));
      if (set(lb)) {
        on_grid(t(lb), "loop begin");
        on_grid(t(le), "loop end");
        EXPECT_LT(t(b), t(lb));
        EXPECT_LT(t(lb), t(le));
        EXPECT_LT(t(le), t(e));
        EXPECT_TRUE(repeat >= 1 && repeat <= 31) << repeat;
        span += repeat * (t(le) - t(lb));
      } else {
        // Without a loop, the repeat count is stored as 0, not left empty.
        EXPECT_EQ(repeat, 0);
      }
      // For example, a 16-beat section with a 4-beat loop repeated 4 times plays 16 + 16 = 32
      // beats.
      EXPECT_NEAR(span / beat, 32.0, 1e-3);
    }
    // The prefix is an offset before the intro start, so the prestart point is the start minus the
    // prefix. That point must not fall before 0 s and must lie on the grid.
    if (set(kIntroPrefix)) {
      EXPECT_GT(t(kIntroPrefix), 0.0);
      EXPECT_GE(t(kIntroStart) - t(kIntroPrefix), 0.0);
      on_grid(t(kIntroStart) - t(kIntroPrefix), "prestart");
    }
    // A skip range needs both ends and must lie strictly between the intro end and the break
    // start.
    EXPECT_EQ(set(kSkipStart), set(kSkipEnd));
    if (set(kSkipStart)) {
      EXPECT_LT(t(kIntroEnd), t(kSkipStart));
      EXPECT_LT(t(kSkipStart), t(kSkipEnd));
      EXPECT_LT(t(kSkipEnd), t(kBreakStart));
      on_grid(t(kSkipStart), "skip begin");
      on_grid(t(kSkipEnd), "skip end");
    }
    if (set(kBreakMute)) {
      // The mute offset counts back from the break end, so the mute point is break end minus
      // offset. It must come after the break start and after any break loop end.
      const double mute_at = t(kBreakEnd) - t(kBreakMute);
      EXPECT_LT(t(kBreakStart), mute_at);
      if (set(kBreakLoopEnd)) {
        EXPECT_LT(t(kBreakLoopEnd), mute_at);
      }
      on_grid(mute_at, "mute point");
    }
    if (set(kBreakContinue)) {
      EXPECT_GT(t(kBreakContinue), 0.0);
      // The continue offset counts forward from the break end, so the continue point lies past the
      // section.
      on_grid(t(kBreakEnd) + t(kBreakContinue), "continue point");
    }
    // Beat lists: entries strictly inside their section, ascending, on the grid.
    for (auto [list, b, e] : {std::array{kIntroBeatList, kIntroStart, kIntroEnd},
                              std::array{kBreakBeatList, kBreakStart, kBreakEnd}}) {
      if (r.text[list].empty()) continue;
      // Line breaks in a beat list must be stored as escape sequences, never as raw CR or LF
      // characters.
      EXPECT_EQ(r.text[list].find_first_of("\r\n"), std::string::npos) << "raw line breaks stored";
      std::string separator;
      const std::vector<std::string> entries = BeatEntries(r.text[list], separator);
      // A list holds at most one entry per beat of the 32-beat section.
      EXPECT_LE(entries.size(), 32u);
      // Starting from the section begin makes the first entry lie strictly after it, and each
      // later entry strictly after the one before it.
      double previous = t(b);
      for (const std::string& entry : entries) {
        // Entered lists hold shown-form times and "\n"; reloaded ones stored-form times and "\r".
        EXPECT_TRUE(demo_test::HasShape(entry, separator == "\\n" ? kShownTime : kStoredTime)) << entry;
        const double at = ParseTime(entry);
        EXPECT_LT(previous, at);
        EXPECT_LT(at, t(e));
        on_grid(at, "listed beat");
        previous = at;
      }
    }
  }
}

// This test uses the cached short collection and asks that each marker kind, both beat-list
// separators and both file formats appear in at least one row.
TEST(GeneratedShortSongs, HoldEveryMarkerKind) {
  const std::vector<Row>& rows = Generated(kShortSongs).rows;
  // Returns true as soon as any row satisfies pred.
  auto any = [&rows](auto pred) {
    for (const Row& r : rows) {
      if (pred(r)) return true;
    }
    return false;
  };
  EXPECT_TRUE(any([](const Row& r) { return !r.text[kIntroPrefix].empty(); }));
  EXPECT_TRUE(any([](const Row& r) { return r.text[kIntroPrefix].empty(); }));
  EXPECT_TRUE(any([](const Row& r) { return !r.text[kIntroLoopStart].empty(); }));
  EXPECT_TRUE(any([](const Row& r) { return !r.text[kBreakLoopStart].empty(); }));
  EXPECT_TRUE(any([](const Row& r) { return !r.text[kSkipStart].empty(); }));
  EXPECT_TRUE(any([](const Row& r) { return !r.text[kBreakMute].empty(); }));
  EXPECT_TRUE(any([](const Row& r) { return !r.text[kBreakContinue].empty(); }));
  EXPECT_TRUE(any([](const Row& r) {
    return r.text[kIntroBeatList].find("\\n") != std::string::npos || r.text[kBreakBeatList].find("\\n") != std::string::npos;
  }));
  EXPECT_TRUE(any([](const Row& r) {
    return r.text[kIntroBeatList].find("\\r") != std::string::npos || r.text[kBreakBeatList].find("\\r") != std::string::npos;
  }));
  EXPECT_TRUE(any([](const Row& r) { return r.text[kFilename].ends_with(".mp3"); }));
  EXPECT_TRUE(any([](const Row& r) { return r.text[kFilename].ends_with(".wav"); }));
}

// The INSERT statement, compared with the editor's statement for a hand-made
// form: quote doubling, trimming, escaped path and beat list, the mute offset
// with ':', empty unset markers, flags in the list's order, integers unquoted.
TEST(MusicInsertSql, MatchesTheEditorsStatement) {
  demo::MusicForm f;
  f.artist = "O'Hara & Vance";
  f.title = " Night Ride ";
  f.genre = "House";
  f.label = "Subline";
  f.catno = "SUB 001";
  f.country = "Netherlands";
  f.year = "1999";
  f.file = "\\m\\House\\a b.wav";
  f.introprefix = "00.02.0000";
  f.introstart = "00.04.0000";
  f.introend = "00.19.0000";
  f.intro_beat_list = "00:04.4687\n";
  f.breakstart = "02.00.0000";
  f.breakend = "02.15.0000";
  f.breakmute = "00:01.8750";
  f.skipstart = "01.00.0000";
  f.skipend = "01.30.0000";
  f.introfade = true;
  f.introbeats = true;
  f.intromelody = true;
  f.breakbeats = true;
  f.breakbass = true;
  // Both sections span 15 s, so the BPM is 128. The root is stripped from the file path and its
  // backslash doubled. The real newline in the beat list becomes a literal backslash-n. The empty
  // sleeve and empty loops give '', and their repeat counts give 0.
  EXPECT_EQ(demo::MusicInsertSql(f, "\\m\\", "\\s\\"),
            "INSERT INTO music (artist, title, bpm, introprefix, introfade, introstart, introend, introbeatlist, "
            "introbeats, introbass, introvocal, intromelody, breakfade, breakstart, breakend, breakbeatlist, "
            "breakbeats, breakbass, breakvocal, breakmelody, genre, filename, sleeve, `year`, label, catno, "
            "country, breakmute, breakcontinue, introloopstart, introloopend, breakloopstart, breakloopend, "
            "introlooprepeat, breaklooprepeat, skipstart, skipend) VALUES "
            R"(('O''Hara & Vance', 'Night Ride', 128, '00.02.0000', 1, '00.04.0000', '00.19.0000', '00:04.4687\n', )"
            R"(1, 0, 0, 1, 0, '02.00.0000', '02.15.0000', '', 1, 1, 0, 0, 'House', 'House\\a b.wav', '', 1999, )"
            R"('Subline', 'SUB 001', 'Netherlands', '00:01.8750', '', '', '', '', '', 0, 0, '01.00.0000', '01.30.0000'))");
}

TEST(MarkerBpm, FollowsTheThirtyTwoBeatRule) {
  struct Case {
    const char* intro_begin;
    const char* intro_end;
    const char* loop_begin;
    const char* loop_end;
    const char* repeat;
    const char* break_begin;
    const char* break_end;
    const char* bpm;
  } cases[] = {
      {"00.10.0000", "00.25.0000", "", "", "", "01.00.0000", "01.15.0000", "128"},
      // A 3.75 s loop repeated 4 times stretches the intro to 30 s: 64 BPM.
      {"00.10.0000", "00.25.0000", "00.17.5000", "00.21.2500", "4", "01.00.0000", "01.15.0000", "96"},
      // A loop without a repeat count adds nothing.
      {"00.10.0000", "00.25.0000", "00.17.5000", "00.21.2500", "", "01.00.0000", "01.15.0000", "128"},
      // 32.1 s gives 59.8 BPM, outside the window: only the break counts.
      {"00.00.0000", "00.32.1000", "", "", "", "01.00.0000", "01.15.0000", "128"},
      // Both sections count: 128 and 120 give 124.
      {"00.10.0000", "00.25.0000", "", "", "", "01.00.0000", "01.16.0000", "124"},
  };
  // Only the marker fields are set, so the BPM depends on them alone. FormatNumber prints whole
  // values without decimals, so 128 prints as "128".
  for (const Case& c : cases) {
    demo::MusicForm f;
    f.introstart = c.intro_begin;
    f.introend = c.intro_end;
    f.introloopstart = c.loop_begin;
    f.introloopend = c.loop_end;
    f.introlooprepeat = c.repeat;
    f.breakstart = c.break_begin;
    f.breakend = c.break_end;
    EXPECT_EQ(FormatNumber(demo::MarkerBpm(f)), c.bpm) << c.intro_end << " " << c.repeat << " " << c.break_end;
  }
}

TEST(JingleInsertSql, MatchesTheJinglesEditorsStatement) {
  // The jingles root is stripped from the path, the remaining backslash is doubled, the quote is
  // doubled, and the continue point is converted from the ':' form to the stored '.' form.
  EXPECT_EQ(demo::JingleInsertSql("\\j\\", "\\j\\Idents\\It's.wav", "00:02.5000"),
            R"(INSERT INTO jingles (filename, continue) VALUES ('Idents\\It''s.wav', '00.02.5000'))");
  // An empty continue point stays an empty quoted string.
  EXPECT_EQ(demo::JingleInsertSql("\\j\\", "\\j\\a.mp3", ""),
            R"(INSERT INTO jingles (filename, continue) VALUES ('a.mp3', ''))");
}

}  // namespace
