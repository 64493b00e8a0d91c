#include "collection/music_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "table_fixture.h"

namespace {

// The table statement as existing database files hold it, written out column
// by column; "\t" marks each of the nine TAB characters.
const std::string kMusicSql = std::string("CREATE TABLE music (") +
    "`id`\tINTEGER PRIMARY KEY AUTOINCREMENT, " "`artist` TEXT, " "`title` TEXT, " "`bpm` NUMERIC, "
    "`introprefix` TEXT, " "`introfade` INTEGER, " "`introstart`\tTEXT, " "`introend`\tTEXT, "
    "`introbeatlist` TEXT, " "`introbass` INTEGER, " "`introvocal`\tINTEGER, " "`intromelody`INTEGER, "
    "`introbeats` INTEGER, " "`breakfade` INTEGER, " "`breakstart`\tTEXT, " "`breakend` TEXT, "
    "`breakbeatlist`, " "`breakbass` INTEGER, " "`breakvocal`\tINTEGER, " "`breakmelody` INTEGER, "
    "`breakbeats` INTEGER, " "`genre` TEXT, " "`filename`\tINTEGER, " "`sleeve` TEXT,\t" "`year`\tINTEGER, "
    "`label` TEXT, " "`catno` TEXT, " "`country` TEXT, " "`breakmute` TEXT, " "`breakcontinue` TEXT, "
    "`introloopstart` TEXT, " "`introloopend` TEXT, " "`breakloopstart` TEXT, " "`breakloopend` TEXT, "
    "`introlooprepeat` INTEGER, " "`breaklooprepeat` INTEGER, " "`skipstart` TEXT, " "`skipend` TEXT)";

const std::vector<std::string> kColumns = {
    "id", "artist", "title", "bpm", "introprefix", "introfade", "introstart", "introend", "introbeatlist",
    "introbass", "introvocal", "intromelody", "introbeats", "breakfade", "breakstart", "breakend",
    "breakbeatlist", "breakbass", "breakvocal", "breakmelody", "breakbeats", "genre", "filename", "sleeve",
    "year", "label", "catno", "country", "breakmute", "breakcontinue", "introloopstart", "introloopend",
    "breakloopstart", "breakloopend", "introlooprepeat", "breaklooprepeat", "skipstart", "skipend"};

// The statement of an older layout: the current one cut after `last`.
std::string OlderLayoutSql(const std::string& last) {
  const std::string tail = "`" + last + "` ";
  const size_t at = kMusicSql.find(tail);
  const size_t end = kMusicSql.find(',', at);
  return kMusicSql.substr(0, end) + ")";
}

// A database file holding a `music` table made by `create_sql`, with two rows
// whose every column holds a value derived from its position.
std::string MakeDatabase(const std::string& dir, const std::string& create_sql) {
  const std::string path = dir + "database.sqlite";
  os::SqliteDb db;
  EXPECT_TRUE(db.Open(path, os::DbOpenMode::kCreate));
  EXPECT_TRUE(db.Exec(create_sql)) << db.ErrorText();
  const int n = MusicTableColumnCount(db);
  for (int row = 1; row <= 2; ++row) {
    std::string sql = "INSERT INTO music VALUES (" + std::to_string(row);
    for (int c = 1; c < n; ++c) sql += ", 'r" + std::to_string(row) + "c" + std::to_string(c) + "'";
    EXPECT_TRUE(db.Exec(sql + ")")) << db.ErrorText();
  }
  return path;
}

// Every row of "SELECT * FROM music ORDER BY id" as column texts ("NULL" for NULL).
std::vector<std::vector<std::string>> Rows(const os::SqliteDb& db) {
  std::vector<std::vector<std::string>> rows;
  os::SqliteStatement st;
  if (!st.Prepare(db, "SELECT * FROM music ORDER BY id")) return rows;
  while (st.Step() == os::StepResult::kRow) {
    rows.emplace_back();
    for (int c = 0; c < st.ColumnCount(); ++c) rows.back().push_back(st.ColumnIsNull(c) ? "NULL" : st.ColumnText(c));
  }
  return rows;
}

const std::string kIndexSql =
    "CREATE INDEX music_bpm_sounds ON music (bpm, introbass, introvocal, intromelody, introbeats)";

}  // namespace

TEST(MusicTable, StatementShape) {
  EXPECT_EQ(kCreateMusicTableSql, kMusicSql);
  EXPECT_EQ(std::count(kMusicSql.begin(), kMusicSql.end(), '\t'), 9);
  EXPECT_NE(kMusicSql.find("`sleeve` TEXT,\t`year`\tINTEGER"), std::string::npos);
}

TEST(MusicTable, NewFileGetsTheExactTableAndItsIndex) {
  const std::string dir = TestFolder();
  ASSERT_TRUE(CreateMusicDatabase(os::SystemPath(dir + "database.sqlite")));
  EXPECT_EQ(FileNames(dir), std::vector<std::string>{"database.sqlite"});  // no temporary left
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(dir + "database.sqlite", os::DbOpenMode::kReadOnly));
  EXPECT_EQ(StoredSql(db, "music"), kMusicSql);
  EXPECT_EQ(StoredSql(db, "music_bpm_sounds"), kIndexSql);
  EXPECT_EQ(ColumnNames(db, "music"), kColumns);
  EXPECT_EQ(MusicTableColumnCount(db), 38);
}

TEST(MusicTable, ExistingFileIsNeverRecreated) {
  const std::string dir = TestFolder();
  const std::string path = MakeDatabase(dir, OlderLayoutSql("breakcontinue"));
  const auto before = os::ReadWholeFile(path);
  EXPECT_FALSE(CreateMusicDatabase(path));
  EXPECT_EQ(os::ReadWholeFile(path), before);

  std::ofstream(dir + "empty.sqlite");  // an empty file is left as it is too
  EXPECT_FALSE(CreateMusicDatabase(dir + "empty.sqlite"));
  EXPECT_EQ(std::filesystem::file_size(dir + "empty.sqlite"), 0u);

  EXPECT_FALSE(CreateMusicDatabase(dir + "no/folder/database.sqlite"));
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"database.sqlite", "empty.sqlite"}));
}

// Both older layouts end with the stored text of a new table, their rows in
// place and the added columns empty; a second start-up changes nothing more.
TEST(MusicTable, OlderLayoutsMigrateWithRowsKept) {
  struct Case { std::string last_column; int columns; } cases[] = {{"breakcontinue", 30}, {"breaklooprepeat", 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    const std::string dir = TestFolder();
    const std::string path = MakeDatabase(dir, OlderLayoutSql(c.last_column));
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(path, os::DbOpenMode::kReadWrite));
    ASSERT_EQ(MusicTableColumnCount(db), c.columns);
    const auto old_rows = Rows(db);

    EXPECT_TRUE(MigrateMusicTable(db));
    EXPECT_EQ(StoredSql(db, "music"), kMusicSql);
    EXPECT_EQ(StoredSql(db, "music_bpm_sounds"), kIndexSql);
    EXPECT_EQ(ColumnNames(db, "music"), kColumns);
    const auto rows = Rows(db);
    ASSERT_EQ(rows.size(), 2u);
    for (size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), 38u);
      EXPECT_TRUE(std::equal(old_rows[r].begin(), old_rows[r].end(), rows[r].begin()));
      EXPECT_TRUE(std::all_of(rows[r].begin() + c.columns, rows[r].end(), [](auto& v) { return v == "NULL"; }));
    }
    const auto schema = Schema(db);
    EXPECT_TRUE(MigrateMusicTable(db));
    EXPECT_EQ(Schema(db), schema);
    EXPECT_EQ(Rows(db), rows);
  }
}

TEST(MusicTable, CurrentLayoutOnlyGainsTheIndex) {
  const std::string dir = TestFolder();
  const std::string path = MakeDatabase(dir, kMusicSql);
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(path, os::DbOpenMode::kReadWrite));
  const auto rows = Rows(db);
  EXPECT_TRUE(MigrateMusicTable(db));
  EXPECT_EQ(StoredSql(db, "music"), kMusicSql);
  EXPECT_EQ(StoredSql(db, "music_bpm_sounds"), kIndexSql);
  EXPECT_EQ(Rows(db), rows);
}

// A file from a build that had the BPM-only index ends with the new index
// alone: with both present SQLite would keep choosing the narrower one.
TEST(MusicTable, EarlierBpmIndexIsReplaced) {
  const std::string dir = TestFolder();
  const std::string path = MakeDatabase(dir, kMusicSql);
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(path, os::DbOpenMode::kReadWrite));
  ASSERT_TRUE(db.Exec("CREATE INDEX music_bpm ON music (bpm)"));
  EXPECT_TRUE(MigrateMusicTable(db));
  EXPECT_EQ(StoredSql(db, "music_bpm"), "<none>");
  EXPECT_EQ(StoredSql(db, "music_bpm_sounds"), kIndexSql);
}

TEST(MusicTable, OtherLayoutsAreLeftAlone) {
  struct Case { std::string name; std::string sql; } cases[] = {
      {"31 columns", OlderLayoutSql("introloopstart")},
      {"37 columns", OlderLayoutSql("skipstart")},
      {"2 columns", "CREATE TABLE music (id, x)"},
      {"no table", "CREATE TABLE other (a, b, c)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = TestFolder();
    const std::string path = dir + "database.sqlite";
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(path, os::DbOpenMode::kCreate));
    ASSERT_TRUE(db.Exec(c.sql));
    const auto schema = Schema(db);
    EXPECT_FALSE(MigrateMusicTable(db));
    EXPECT_EQ(Schema(db), schema);
    EXPECT_TRUE(db.Exec("BEGIN"));  // no transaction was left open
    EXPECT_TRUE(db.Exec("COMMIT"));
  }
  os::SqliteDb closed;
  EXPECT_FALSE(MigrateMusicTable(closed));
  EXPECT_EQ(MusicTableColumnCount(closed), 0);
}

// A 30-column table whose last column already bears the name of the second
// added one: the first ALTER works, the second fails. The table must come out
// exactly as it went in, not with one column added.
TEST(MusicTable, FailedMigrationLeavesNoHalfMigratedTable) {
  const std::string dir = TestFolder();
  std::string sql = OlderLayoutSql("breakcontinue");
  sql.replace(sql.find("`breakcontinue`"), 15, "`introloopend`");
  const std::string path = MakeDatabase(dir, sql);
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(path, os::DbOpenMode::kReadWrite));
  ASSERT_EQ(MusicTableColumnCount(db), 30);
  const auto schema = Schema(db);
  const auto rows = Rows(db);
  EXPECT_FALSE(MigrateMusicTable(db));
  EXPECT_EQ(Schema(db), schema);
  EXPECT_EQ(MusicTableColumnCount(db), 30);
  EXPECT_EQ(Rows(db), rows);
  EXPECT_TRUE(db.Exec("BEGIN"));
  EXPECT_TRUE(db.Exec("COMMIT"));
}

TEST(MusicTable, ReadOnlyConnectionMigratesNothing) {
  const std::string dir = TestFolder();
  const std::string path = MakeDatabase(dir, OlderLayoutSql("breaklooprepeat"));
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(path, os::DbOpenMode::kReadOnly));
  const auto schema = Schema(db);
  EXPECT_FALSE(MigrateMusicTable(db));
  EXPECT_EQ(Schema(db), schema);
  EXPECT_EQ(MusicTableColumnCount(db), 36);
}
