// Start-up of the collection editor: the song table created or migrated, the
// record list filled, the row of the last run selected, and the close
// sequence that remembers it.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/record_form.h"
#include "collection/collection_window.h"
#include "collection/music_table.h"
#include "collection_fixture.h"
#include "platform/gui/gui.h"
#include "tests/support/editor_fixture.h"

using namespace collection;
namespace fs = std::filesystem;

namespace {

// The 38 columns of the full song table, in order. ColumnsOf must return exactly this list after
// creation or migration, and the migration test builds older tables from the first 30 or 36
// entries.
const std::vector<std::string> kColumns = {
    "id",          "artist",        "title",          "bpm",          "introprefix",     "introfade",
    "introstart",  "introend",      "introbeatlist",  "introbass",    "introvocal",      "intromelody",
    "introbeats",  "breakfade",     "breakstart",     "breakend",     "breakbeatlist",   "breakbass",
    "breakvocal",  "breakmelody",   "breakbeats",     "genre",        "filename",        "sleeve",
    "year",        "label",         "catno",          "country",      "breakmute",       "breakcontinue",
    "introloopstart", "introloopend", "breakloopstart", "breakloopend", "introlooprepeat", "breaklooprepeat",
    "skipstart",   "skipend"};

// Binary mode keeps the byte-order mark and the CR LF pairs byte for byte, which the settings
// checks compare.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Column names come from the prepared SELECT without stepping, so an empty table still reports
// them. A failed open or prepare gives an empty list, which then fails the comparison.
std::vector<std::string> ColumnsOf(const std::string& database) {
  std::vector<std::string> out;
  os::SqliteDb db;
  os::SqliteStatement st;
  if (!db.Open(database, os::DbOpenMode::kReadOnly) || !st.Prepare(db, "SELECT * FROM music")) return out;
  for (int i = 0; i < st.ColumnCount(); ++i) out.push_back(st.ColumnName(i));
  return out;
}

// Ordering by name makes two dumps directly comparable, so an unchanged text shows a second start
// altered nothing.
std::string SchemaOf(const std::string& database) {
  os::SqliteDb db;
  os::SqliteStatement st;
  std::string out;
  if (!db.Open(database, os::DbOpenMode::kReadOnly) || !st.Prepare(db, "SELECT sql FROM sqlite_master ORDER BY name"))
    return out;
  while (st.Step() == os::StepResult::kRow) out += st.ColumnText(0) + "\n";
  return out;
}

class StartupTest : public CollectionTest {};

TEST_F(StartupTest, EmptyProgramFolderGetsTheWholeTable) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(ColumnsOf(database_), kColumns);
  EXPECT_EQ(CountRows(), 0);
  EXPECT_EQ(gui::GetGadgetText(kRecordCountLabel), "0 Records");
  EXPECT_TRUE(gui::IsGadgetDisabled(kFindButton));
  EXPECT_TRUE(gui::IsGadgetDisabled(kOrderCombo));
  // A state of -1 means no row is selected.
  EXPECT_EQ(gui::GetGadgetState(kRecordList), -1);
  EXPECT_TRUE(NewRecordMode);
  EXPECT_TRUE(ListReady);
  EXPECT_EQ(gui::GetGadgetText(kArtistField), "");
  EXPECT_EQ(gui::GetWindowTitle(kCollectionWindow), "Orvello Collection v1.48");
  // With no rows the close sequence leaves LastItem out of the settings.
  CloseCollection(AudioStart::kSkip);
  // With no rows, the settings file holds only the byte-order mark and one CR LF.
  EXPECT_EQ(ReadFile(dir_ / "data" / "settings.txt"), "\xEF\xBB\xBF\r\n");
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(StartupTest, OlderLayoutsAreMigratedOnce) {
  // The file is removed first so each layout starts fresh. Each layout is the id plus the
  // following kColumns entries, 30 or 36 columns in all.
  for (int layout : {30, 36}) {
    SCOPED_TRACE(layout);
    fs::remove(database_);
    {
      os::SqliteDb db;
      ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kCreate));
      std::string sql = "CREATE TABLE music (id INTEGER PRIMARY KEY AUTOINCREMENT";
      // Columns are added untyped and quoted with backticks.
      for (int c = 1; c < layout; ++c) sql += ", `" + kColumns[static_cast<size_t>(c)] + "`";
      ASSERT_TRUE(db.Exec(sql + ")"));
      ASSERT_TRUE(db.Exec("INSERT INTO music (artist, title, bpm, filename) VALUES ('Old', 'Song', 120, 'old.mp3')"));
    }
    ASSERT_TRUE(Start());
    EXPECT_EQ(ColumnsOf(database_), kColumns);
    // A list row joins id, artist, title, label, cat.no., country, year, genre and BPM with "|".
    // The empty year shows as 0 and BPM 120 shows with two decimals.
    EXPECT_EQ(ListRows(), std::vector<std::string>{"1|Old|Song||||0||120.00"});
    CloseCollection(AudioStart::kSkip);
    const std::string schema = SchemaOf(database_);
    // Starting and closing a second time must leave the schema text identical, so the migration
    // runs only once.
    ASSERT_TRUE(Start());
    CloseCollection(AudioStart::kSkip);
    EXPECT_EQ(SchemaOf(database_), schema);
    EXPECT_EQ(ColumnsOf(database_), kColumns);
    // The windows are closed so that the next layout's Start builds them anew.
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  }
}

TEST_F(StartupTest, ListCellsAtStartup) {
  Song a = SongOf("Artist A", "Title A", "a.mp3");
  a["bpm"] = "95.3";
  a["year"] = "1999";
  a["label"] = "Lbl";
  a["catno"] = "CAT 1";
  a["country"] = "NL";
  a["genre"] = "House";
  Song b = SongOf("", "", "House\\\\track.mp3");
  b["bpm"] = "128.5";
  b["year"] = "";
  Song c = SongOf("Quote", "Say \\\"Hi\\\"", "c.mp3");
  c["bpm"] = "0";
  c["year"] = "1950";
  AddSongs({a, b, c});
  ASSERT_TRUE(Start());
  // BPM is padded to three integer digits (95.3 → 095.30, 0 → 000.00). An empty artist is shown as
  // the last part of the file name without its extension, and the escaped quotes in the stored
  // title show as plain quotes.
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"1|Artist A|Title A|Lbl|CAT 1|NL|1999|House|095.30",
                                                  "2|track|||||0||128.50",
                                                  "3|Quote|Say \"Hi\"||||1950||000.00"}));
  EXPECT_EQ(gui::GetGadgetText(kRecordCountLabel), "3 Records");
  EXPECT_FALSE(gui::IsGadgetDisabled(kFindButton));
  EXPECT_EQ(gui::GetGadgetText(kOrderCombo), "ID");
}

TEST_F(StartupTest, LastItemSelectsItsRowAndClosingStoresTheSelection) {
  AddSongs({SongOf("A0", "T0", "0.mp3"), SongOf("A1", "T1", "1.mp3"), SongOf("A2", "T2", "2.mp3")});
  std::ofstream(dir_ / "data" / "settings.txt") << "\xEF\xBB\xBF\r\n[Collection]\r\nLastItem = 2\r\n";
  ASSERT_TRUE(Start());
  // LastItem is a zero-based row, so 2 selects the third song and its record fills the form.
  EXPECT_EQ(gui::GetGadgetState(kRecordList), 2);
  EXPECT_EQ(gui::GetGadgetText(kArtistField), "A2");
  EXPECT_FALSE(NewRecordMode);
  // The saved snapshot equals the form, so the loaded record counts as unchanged.
  EXPECT_EQ(SavedSnapshot, RecordSnapshot());
  // Selecting row 1 by program, without a change event, still changes what closing stores.
  gui::SetGadgetState(kRecordList, 1);
  CloseCollection(AudioStart::kSkip);
  EXPECT_NE(ReadFile(dir_ / "data" / "settings.txt").find("[Collection]\r\nLastItem = 1\r\n"), std::string::npos);
}

TEST_F(StartupTest, LastItemOutsideTheListSelectsNothing) {
  AddSongs({SongOf("A0", "T0", "0.mp3")});
  std::ofstream(dir_ / "data" / "settings.txt") << "\xEF\xBB\xBF\r\n[Collection]\r\nLastItem = 7\r\n";
  ASSERT_TRUE(Start());
  // Row 7 lies past the only row, so nothing is selected and the form stays in new-record mode.
  EXPECT_EQ(gui::GetGadgetState(kRecordList), -1);
  EXPECT_EQ(gui::GetGadgetText(kArtistField), "");
  EXPECT_TRUE(NewRecordMode);
  // Closing with no row selected stores -1.
  CloseCollection(AudioStart::kSkip);
  EXPECT_NE(ReadFile(dir_ / "data" / "settings.txt").find("LastItem = -1\r\n"), std::string::npos);
}

// Every statement of the editor runs on its connection, which the engine's
// thread (the preview's skip callback) must never reach; nor may it create
// the song database.
TEST(CollectionContracts, TheDatabaseIsTheGuiThreadsOnly) {
  // Opening the connection and creating the song database are both checked as calls that only the
  // GUI thread may make.
  test_support::ExpectGuiThreadOnly({
      {"connection", [] { (void)EditorDb(); }},
      {"new database", [] { (void)CreateMusicDatabase("database.sqlite"); }},
  });
}

}  // namespace
