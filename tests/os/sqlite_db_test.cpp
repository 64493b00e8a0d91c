/*
 * Tests the SQLite wrapper: how each open mode treats missing files, pipes, devices and URI-like
 * names; busy waits and the give-up flag; Exec running one statement; and statements read by
 * column and storage class. A statement is prepared on an open SqliteDb, stepped row by row, and
 * read through Column calls that answer only while a row is current. Errors land on the
 * connection's ErrorText, and IsLocked tells a lock failure from any other. QueryText steps a
 * statement once to read one value.
 */
#include "platform/os/sqlite_db.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/os/native_path.h"
#include "test_folder.h"
#include "tests/support/pipe_watch.h"

namespace fs = std::filesystem;

namespace {

// The single value of a one-row query, as text.
std::string QueryText(const os::SqliteDb& db, const std::string& sql) {
  os::SqliteStatement st;
  if (!st.Prepare(db, sql) || st.Step() != os::StepResult::kRow) return "<none>";
  return st.ColumnText(0);
}

}  // namespace

TEST(SqliteDb, OpenModes) {
  const std::string dir = TestFolder();
  os::SqliteDb db;
  // Neither kReadWrite nor kReadOnly creates a missing file; kCreate is the mode that makes one.
  EXPECT_FALSE(db.Open(dir + "missing.sqlite", os::DbOpenMode::kReadWrite));
  EXPECT_FALSE(db.ErrorText().empty());
  EXPECT_FALSE(db.Open(dir + "missing.sqlite", os::DbOpenMode::kReadOnly));
  EXPECT_FALSE(fs::exists(dir + "missing.sqlite"));

  // A system path is accepted; the file then exists under the plain path.
  ASSERT_TRUE(db.Open(os::SystemPath(dir) + "new.sqlite", os::DbOpenMode::kCreate));
  EXPECT_TRUE(fs::exists(dir + "new.sqlite"));
  ASSERT_TRUE(db.Exec("CREATE TABLE t (x)"));
  db.Close();
  EXPECT_FALSE(db.IsOpen());

  ASSERT_TRUE(db.Open(dir + "new.sqlite", os::DbOpenMode::kReadOnly));
  EXPECT_FALSE(db.Exec("INSERT INTO t VALUES (1)"));
  // Writes through a kReadOnly connection fail with SQLite's read-only message.
  EXPECT_NE(db.ErrorText().find("readonly"), std::string::npos) << db.ErrorText();
  // Open is called again without Close; the insert working below shows the new mode replaces the
  // old one.
  ASSERT_TRUE(db.Open(dir + "new.sqlite", os::DbOpenMode::kReadWrite));
  EXPECT_TRUE(db.Exec("INSERT INTO t VALUES (1)"));
  // Changes counts the rows the last statement touched, and the first row of a new table gets
  // rowid 1.
  EXPECT_EQ(db.Changes(), 1);
  EXPECT_EQ(db.LastInsertId(), 1);

  // Query-only: never creates a file, reads, refuses every change.
  EXPECT_FALSE(db.Open(dir + "missing.sqlite", os::DbOpenMode::kQueryOnly));
  EXPECT_FALSE(fs::exists(dir + "missing.sqlite"));
  ASSERT_TRUE(db.Open(dir + "new.sqlite", os::DbOpenMode::kQueryOnly));
  EXPECT_EQ(QueryText(db, "SELECT COUNT(*) FROM t"), "1");
  EXPECT_FALSE(db.Exec("INSERT INTO t VALUES (2)"));
  EXPECT_FALSE(db.Exec("CREATE TABLE u (y)"));
  // The count still being 1 shows that neither refused change wrote anything.
  EXPECT_EQ(QueryText(db, "SELECT COUNT(*) FROM t"), "1");
}

// A named pipe in a database's place is refused in every mode without
// waiting: SQLite would open it read-only (asked to, or when it may not write
// it) and wait for ever for a writer. A device is refused as well.
TEST(SqliteDb, ANamedPipeOrADeviceIsNoDatabase) {
  const std::string dir = TestFolder();
  const std::string pipe = dir + "database.sqlite";
  for (os::DbOpenMode mode : {os::DbOpenMode::kReadOnly, os::DbOpenMode::kReadWrite, os::DbOpenMode::kQueryOnly,
                              os::DbOpenMode::kCreate}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ASSERT_TRUE(test_support::MakePipe(pipe));
    os::SqliteDb db;
    // opened starts true, so the check below passes only if Open itself returned false.
    bool opened = true;
    EXPECT_TRUE(test_support::EndsWithoutThePipe(pipe, [&] { opened = db.Open(os::SystemPath(pipe), mode); }))
        << "waited on the pipe";
    EXPECT_FALSE(opened);
    // The whole text is compared, so every mode must give exactly this phrase.
    EXPECT_EQ(db.ErrorText(), "not a regular file");
    // /dev/null is a character device and is refused in each mode, kCreate included.
    EXPECT_FALSE(db.Open("/dev/null", mode));
  }
}

TEST(SqliteDb, RelativeNameIsAFileNotAUri) {
  const std::string dir = TestFolder();
  const auto old = fs::current_path();
  fs::current_path(dir);
  {
    os::SqliteDb db;
    // The name reads like a URI asking for an in-memory database; here it must be an ordinary file
    // in the current folder.
    EXPECT_TRUE(db.Open("file:x.sqlite?mode=memory", os::DbOpenMode::kCreate));
  }
  fs::current_path(old);
  // The file exists under the literal name, colon and question mark included.
  EXPECT_TRUE(fs::exists(dir + "file:x.sqlite?mode=memory"));
}

TEST(SqliteDb, BusyTimeoutIsTwentySeconds) {
  const std::string dir = TestFolder();
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
  EXPECT_EQ(db.BusyTimeout(), std::chrono::seconds(20));
}

TEST(SqliteDb, ALockHeldElsewhereFailsAfterTheSetWaitAndSaysSo) {
  const std::string dir = TestFolder();
  os::SqliteDb holder, db;
  ASSERT_TRUE(holder.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
  ASSERT_TRUE(holder.Exec("CREATE TABLE t (x)"));
  ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kReadWrite));
  db.SetBusyTimeout(std::chrono::milliseconds(300));
  EXPECT_EQ(db.BusyTimeout(), std::chrono::milliseconds(300));
  // A missing table fails at once, and IsLocked stays false because no lock was involved.
  EXPECT_FALSE(db.Exec("INSERT INTO nowhere VALUES (1)"));
  EXPECT_FALSE(db.IsLocked()) << "a failure of another kind";

  // The exclusive transaction blocks both writes and reads on the other connection until COMMIT.
  ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(db.Exec("INSERT INTO t VALUES (1)"));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(db.IsLocked());
  // Allowing 250 ms against the 300 ms set leaves room for timer coarseness while still showing
  // the wait was spent.
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  os::SqliteStatement st;
  // The lock may show in Prepare or in Step; the expression is true only when both succeed, so the
  // check holds whichever fails.
  EXPECT_FALSE(st.Prepare(db, "SELECT x FROM t") && st.Step() != os::StepResult::kError);
  EXPECT_TRUE(db.IsLocked()) << "a read fails the same way";
  st.Finish();
  ASSERT_TRUE(holder.Exec("COMMIT"));
  // Once the lock is gone the same insert succeeds and IsLocked clears, so it reflects only the
  // latest call.
  EXPECT_TRUE(db.Exec("INSERT INTO t VALUES (1)"));
  EXPECT_FALSE(db.IsLocked());
}

// A program that closes must not wait out another program's lock: a
// statement waiting for one fails as busy once the give-up flag is set, long
// before its wait (here ten minutes) is spent.
TEST(SqliteDb, AWaitForALockEndsOnceTheGiveUpFlagIsSet) {
  const std::string dir = TestFolder();
  os::SqliteDb holder, db;
  ASSERT_TRUE(holder.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
  ASSERT_TRUE(holder.Exec("CREATE TABLE t (x)"));
  std::atomic<uint8_t> giveUp{0};
  // The flag is registered before Open and read through its address, so setting it from this
  // thread reaches the reader's wait.
  db.GiveUpWaitingWhen(&giveUp);
  ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kQueryOnly));
  // Ten minutes is far beyond the one-minute watch below, so only the flag can end the wait in
  // time.
  db.SetBusyTimeout(std::chrono::minutes(10));
  ASSERT_TRUE(holder.Exec("BEGIN EXCLUSIVE"));
  // The uncommitted insert keeps the exclusive lock held while the reader starts.
  ASSERT_TRUE(holder.Exec("INSERT INTO t VALUES (1)"));

  std::atomic<bool> started{false}, ended{false};
  bool read = true, locked = false;
  std::thread reader([&] {
    started = true;
    os::SqliteStatement st;
    read = st.Prepare(db, "SELECT x FROM t") && st.Step() != os::StepResult::kError;
    locked = db.IsLocked();
    ended = true;
  });
  while (!started) std::this_thread::yield();
  giveUp = 1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!ended && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Taken before COMMIT, since COMMIT would also free a reader that ignored the flag and hide the
  // fault.
  const bool endedInTime = ended;
  ASSERT_TRUE(holder.Exec("COMMIT"));  // frees a reader that still waits, so the test ends either way
  reader.join();
  EXPECT_TRUE(endedInTime) << "the wait went on after the give-up flag was set";
  EXPECT_FALSE(read);
  // A give-up is reported like an ordinary busy failure.
  EXPECT_TRUE(locked);

  // Without the flag set, the wait is the whole wait again.
  giveUp = 0;
  // With the flag cleared and the lock released, the read finds the row written inside the
  // transaction.
  EXPECT_EQ(QueryText(db, "SELECT x FROM t"), "1");
}

TEST(SqliteDb, ExecRunsExactlyOneStatement) {
  const std::string dir = TestFolder();
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
  EXPECT_TRUE(db.Exec("CREATE TABLE a (x);"));
  // A trailing semicolon followed by spaces and CR LF still counts as one statement.
  EXPECT_TRUE(db.Exec("INSERT INTO a VALUES (1) ; \r\n"));
  EXPECT_TRUE(db.Exec("SELECT * FROM a"));  // rows are discarded
  // A second statement makes Exec fail; the count of 1 below shows that the INSERT in front of it
  // did not run either.
  EXPECT_FALSE(db.Exec("INSERT INTO a VALUES (2); DROP TABLE a"));
  EXPECT_FALSE(db.ErrorText().empty());
  EXPECT_EQ(QueryText(db, "SELECT count(*) FROM a"), "1");
  EXPECT_FALSE(db.Exec("CREATE TABLE a (x)"));  // exists
  EXPECT_NE(db.ErrorText().find("already exists"), std::string::npos) << db.ErrorText();
  EXPECT_FALSE(db.Exec("NOT SQL"));
  // An empty text holds no statement and counts as success.
  EXPECT_TRUE(db.Exec(""));
}

TEST(SqliteStatement, ColumnsByIndexAndType) {
  const std::string dir = TestFolder();
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
  ASSERT_TRUE(db.Exec("CREATE TABLE m (id INTEGER PRIMARY KEY, name TEXT, bpm NUMERIC, n)"));
  ASSERT_TRUE(db.Exec("INSERT INTO m (name, bpm, n) VALUES ('caf\xC3\xA9', 128.5, NULL)"));
  // x'62' is stored as a blob, '124' in the NUMERIC column becomes integer 124, and
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
  ASSERT_TRUE(db.Exec("INSERT INTO m (name, bpm, n) VALUES (x'62', '124', 9007199254740993)"));

  os::SqliteStatement st;
  ASSERT_TRUE(st.Prepare(db, "SELECT * FROM m ORDER BY id"));
  EXPECT_EQ(st.ColumnCount(), 4);
  EXPECT_EQ(st.ColumnName(2), "bpm");
  // Index 4 is past the last of the four columns and gives an empty name rather than failing.
  EXPECT_EQ(st.ColumnName(4), "");
  EXPECT_EQ(st.ColumnText(0), "");  // no current row yet

  EXPECT_EQ(st.ColumnStorageOf(0), os::ColumnStorage::kNull);  // no current row yet

  ASSERT_EQ(st.Step(), os::StepResult::kRow);
  EXPECT_EQ(st.ColumnStorageOf(0), os::ColumnStorage::kInteger);
  EXPECT_EQ(st.ColumnStorageOf(1), os::ColumnStorage::kText);
  EXPECT_EQ(st.ColumnStorageOf(2), os::ColumnStorage::kReal);
  EXPECT_EQ(st.ColumnStorageOf(3), os::ColumnStorage::kNull);
  EXPECT_EQ(st.ColumnStorageOf(4), os::ColumnStorage::kNull);
  EXPECT_EQ(st.ColumnInt64(0), 1);
  EXPECT_EQ(st.ColumnText(1), "caf\xC3\xA9");
  EXPECT_DOUBLE_EQ(st.ColumnDouble(2), 128.5);
  // Reading a real as text gives its text form, here 128.5.
  EXPECT_EQ(st.ColumnText(2), "128.5");
  EXPECT_TRUE(st.ColumnIsNull(3));
  EXPECT_EQ(st.ColumnText(3), "");
  // A NULL reads as 0 and as empty text.
  EXPECT_EQ(st.ColumnInt64(3), 0);
  // Indexes below zero or past the last column read as empty text.
  EXPECT_EQ(st.ColumnText(-1), "");
  EXPECT_EQ(st.ColumnText(4), "");

  ASSERT_EQ(st.Step(), os::StepResult::kRow);
  EXPECT_EQ(st.ColumnStorageOf(2), os::ColumnStorage::kInteger);
  // A blob in the TEXT column keeps blob storage.
  EXPECT_EQ(st.ColumnStorageOf(1), os::ColumnStorage::kBlob);
  EXPECT_EQ(st.ColumnInt64(2), 124);  // NUMERIC affinity turned the text into a number
  EXPECT_EQ(st.ColumnInt64(3), 9007199254740993);
  // The value survives as int64 and as text, both of which would lose the last digit through a
  // double.
  EXPECT_EQ(st.ColumnText(3), "9007199254740993");
  EXPECT_EQ(st.Step(), os::StepResult::kDone);
  // After kDone there is no current row, so reads are empty again.
  EXPECT_EQ(st.ColumnText(1), "");
  st.Finish();
  // After Finish the statement is gone and Step reports kError.
  EXPECT_EQ(st.Step(), os::StepResult::kError);
}

TEST(SqliteStatement, StorageClassOfEachValue) {
  const std::string dir = TestFolder();
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
  ASSERT_TRUE(db.Exec("CREATE TABLE v (x)"));
  // One value per storage class, inserted in the order the loop below expects them back.
  ASSERT_TRUE(db.Exec("INSERT INTO v VALUES (NULL), (7), (7.5), ('7'), (x'07')"));
  os::SqliteStatement st;
  ASSERT_TRUE(st.Prepare(db, "SELECT x FROM v ORDER BY rowid"));
  for (os::ColumnStorage type : {os::ColumnStorage::kNull, os::ColumnStorage::kInteger, os::ColumnStorage::kReal,
                              os::ColumnStorage::kText, os::ColumnStorage::kBlob}) {
    ASSERT_EQ(st.Step(), os::StepResult::kRow);
    EXPECT_EQ(st.ColumnStorageOf(0), type);
  }
  EXPECT_EQ(st.Step(), os::StepResult::kDone);
  EXPECT_EQ(st.ColumnStorageOf(0), os::ColumnStorage::kNull) << "no row";
}

TEST(SqliteStatement, ColumnCountIsKnownWithoutARow) {
  const std::string dir = TestFolder();
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
  ASSERT_TRUE(db.Exec("CREATE TABLE e (a, b, c)"));
  os::SqliteStatement st;
  ASSERT_TRUE(st.Prepare(db, "SELECT * FROM e LIMIT 1"));
  // The count comes from the prepared statement, so it is 3 though the table has no rows.
  EXPECT_EQ(st.ColumnCount(), 3);
  EXPECT_EQ(st.Step(), os::StepResult::kDone);
  EXPECT_FALSE(st.Prepare(db, "SELECT * FROM nothing"));
  // A failed Prepare leaves a count of 0 and puts its reason on the connection.
  EXPECT_EQ(st.ColumnCount(), 0);
  EXPECT_FALSE(db.ErrorText().empty());
}

// Bound values are stored as they are, whatever quotes or SQL they hold.
TEST(SqliteStatement, BoundValuesAreNeverSql) {
  const std::string dir = TestFolder();
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
  ASSERT_TRUE(db.Exec("CREATE TABLE t (s TEXT, i INTEGER, d REAL, n)"));
  // The explicit length of 25 keeps the NUL byte and the y after it; the round trip below shows
  // such text is stored and compared whole.
  const std::string evil = std::string("x'); DROP TABLE t; --\\\"\0y", 25);
  os::SqliteStatement ins;
  ASSERT_TRUE(ins.Prepare(db, "INSERT INTO t VALUES (?, ?, ?, ?)"));
  ASSERT_TRUE(ins.BindText(1, evil));
  ASSERT_TRUE(ins.BindInt64(2, INT64_MIN));
  ASSERT_TRUE(ins.BindDouble(3, -0.25));
  ASSERT_TRUE(ins.BindNull(4));
  // Parameters are numbered from 1 and this statement has four, so index 5 is refused.
  EXPECT_FALSE(ins.BindText(5, "out of range"));
  ASSERT_EQ(ins.Step(), os::StepResult::kDone);
  // Reset rewinds the statement for another Step; only ? 1 is bound again, so the second row
  // reuses INT64_MIN, -0.25 and NULL.
  ins.Reset();
  ASSERT_TRUE(ins.BindText(1, "second"));
  ASSERT_EQ(ins.Step(), os::StepResult::kDone);  // other bindings kept

  os::SqliteStatement q;
  ASSERT_TRUE(q.Prepare(db, "SELECT s, i, d, n FROM t WHERE s = ?"));
  ASSERT_TRUE(q.BindText(1, evil));
  ASSERT_EQ(q.Step(), os::StepResult::kRow);
  EXPECT_EQ(q.ColumnText(0), evil);
  EXPECT_EQ(q.ColumnInt64(1), INT64_MIN);
  EXPECT_EQ(q.ColumnDouble(2), -0.25);
  EXPECT_TRUE(q.ColumnIsNull(3));
  // Both rows hold INT64_MIN, so a count of 2 confirms the bindings kept across Reset.
  EXPECT_EQ(QueryText(db, "SELECT count(*) FROM t WHERE i = -9223372036854775808"), "2");
}

TEST(SqliteStatement, StatementOutlivesItsConnectionObject) {
  const std::string dir = TestFolder();
  os::SqliteStatement st;
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
    ASSERT_TRUE(db.Exec("CREATE TABLE t (x)"));
    ASSERT_TRUE(db.Exec("INSERT INTO t VALUES (42)"));
    ASSERT_TRUE(st.Prepare(db, "SELECT x FROM t"));
  }
  // Stepping still returns the row after db's scope has ended.
  ASSERT_EQ(st.Step(), os::StepResult::kRow);
  EXPECT_EQ(st.ColumnInt64(0), 42);
}

// One connection used from two threads, each with its own statements, as the
// player does from its GUI and mixing threads.
TEST(SqliteDb, OneConnectionFromTwoThreads) {
  const std::string dir = TestFolder();
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(dir + "t.sqlite", os::DbOpenMode::kCreate));
  ASSERT_TRUE(db.Exec("CREATE TABLE t (x INTEGER)"));
  for (int i = 1; i <= 50; ++i) ASSERT_TRUE(db.Exec("INSERT INTO t VALUES (" + std::to_string(i) + ")"));
  auto work = [&db](int* sum) {
    for (int round = 0; round < 50; ++round) {
      os::SqliteStatement st;
      // A failed Prepare returns early and leaves the sum short, which the checks below catch.
      if (!st.Prepare(db, "SELECT x FROM t")) return;
      while (st.Step() == os::StepResult::kRow) *sum += static_cast<int>(st.ColumnInt64(0));
    }
  };
  int a = 0, b = 0;
  std::thread t1(work, &a), t2(work, &b);
  t1.join();
  t2.join();
  // Each round sums 1..50 = 1275 and each thread runs 50 rounds, so any lost or repeated row
  // changes the total.
  EXPECT_EQ(a, 50 * 1275);
  EXPECT_EQ(b, 50 * 1275);
}
