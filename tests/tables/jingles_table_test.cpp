/*
 * Checks CreateJinglesDatabase and kCreateJinglesTableSql against the exact statement text. A new
 * file gets only the jingles table, whose NOT NULL columns take empty text but not a missing
 * value. An existing or empty file is left byte for byte as it was.
 */
#include "jingles/jingles_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "table_fixture.h"

namespace {

// Kept with its two TAB characters and mixed case, since sqlite_master stores the statement text
// as written and the tests compare it exactly.
const std::string kJinglesSql =
    "CREATE TABLE jingles (`id`\tINTEGER Not NULL PRIMARY KEY AUTOINCREMENT, `filename` INTEGER Not NULL, "
    "`continue`\tTEXT Not NULL)";

}  // namespace

TEST(JinglesTable, StatementShape) {
  EXPECT_EQ(kCreateJinglesTableSql, kJinglesSql);
  EXPECT_EQ(kJinglesSql.size(), 125u);
  EXPECT_EQ(std::count(kJinglesSql.begin(), kJinglesSql.end(), '\t'), 2);
}

TEST(JinglesTable, NewFileHoldsOnlyTheExactTable) {
  const std::string dir = TestFolder();
  ASSERT_TRUE(CreateJinglesDatabase(os::SystemPath(dir + "jingles.sqlite")));
  EXPECT_EQ(FileNames(dir), std::vector<std::string>{"jingles.sqlite"});
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(dir + "jingles.sqlite", os::DbOpenMode::kReadWrite));
  EXPECT_EQ(StoredSql(db, "jingles"), kJinglesSql);
  // SQLite's own bookkeeping table for AUTOINCREMENT aside, nothing else.
  std::vector<std::string> schema = Schema(db);
  // AUTOINCREMENT makes SQLite add its sqlite_sequence table, so rows starting with table|sqlite_
  // are dropped before comparing.
  schema.erase(std::remove_if(schema.begin(), schema.end(),
                              [](const std::string& s) { return s.rfind("table|sqlite_", 0) == 0; }),
               schema.end());
  EXPECT_EQ(schema, std::vector<std::string>{"table|jingles|" + kJinglesSql});
  EXPECT_EQ(ColumnNames(db, "jingles"), (std::vector<std::string>{"id", "filename", "continue"}));

  // A jingle without a continue point stores the empty text; a missing value is refused.
  EXPECT_TRUE(db.Exec("INSERT INTO jingles (filename, continue) VALUES ('House\\\\a.mp3', '')"));
  // continue has NOT NULL and no default, so leaving it out fails the insert.
  EXPECT_FALSE(db.Exec("INSERT INTO jingles (filename) VALUES ('b.mp3')"));
  os::SqliteStatement st;
  ASSERT_TRUE(st.Prepare(db, "SELECT id, filename, continue FROM jingles"));
  ASSERT_EQ(st.Step(), os::StepResult::kRow);
  // The refused insert added no row, so only the first insert is read back, with id 1.
  EXPECT_EQ(st.ColumnText(0), "1");
  EXPECT_EQ(st.ColumnText(1), "House\\\\a.mp3");
  EXPECT_FALSE(st.ColumnIsNull(2));
  EXPECT_EQ(st.ColumnText(2), "");
}

TEST(JinglesTable, ExistingFileIsUsedUnchanged) {
  const std::string dir = TestFolder();
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(dir + "jingles.sqlite", os::DbOpenMode::kCreate));
    ASSERT_TRUE(db.Exec("CREATE TABLE something (x)"));
  }
  const auto before = os::ReadWholeFile(dir + "jingles.sqlite");
  EXPECT_FALSE(CreateJinglesDatabase(dir + "jingles.sqlite"));
  EXPECT_EQ(os::ReadWholeFile(dir + "jingles.sqlite"), before);

  // The temporary stream creates a zero-length file, which CreateJinglesDatabase must also refuse.
  std::ofstream(dir + "empty.sqlite");
  EXPECT_FALSE(CreateJinglesDatabase(dir + "empty.sqlite"));
  EXPECT_EQ(os::ReadWholeFile(dir + "empty.sqlite"), "");
}
