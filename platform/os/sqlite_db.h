// SQLite connections and statements as owned handles. A connection waits up to
// 20 s (or the wait its owner sets) for a lock another program holds before a
// statement fails as busy.
// SQLite runs in serialized mode, so single calls on one connection from
// several threads are safe; a sequence of calls (prepare, step, columns,
// finish) is not atomic, and a Statement object is used by one thread at a time.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace os {

enum class DbOpenMode {
  kReadWrite,  // an existing file, for reading and writing
  kReadOnly,   // an existing file, for reading only
  kCreate,     // read-write; the file is created (empty) when it is missing
  // An existing file for reading: opened for writing, so that a journal left
  // by a crashed writer is rolled back instead of failing every read, while
  // every statement that would change the database is refused.
  kQueryOnly,
};

class SqliteDb {
 public:
  SqliteDb() = default;
  ~SqliteDb();
  SqliteDb(SqliteDb&& other) noexcept;
  SqliteDb& operator=(SqliteDb&& other) noexcept;
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Open: opens the database file at the system path `path` (closing any file
  // this object held). False when the file is missing (unless kCreate), is a
  // named pipe, device or socket (never waited for), or cannot be opened;
  // ErrorText then says why.
  bool Open(std::string_view path, DbOpenMode mode);

  // Close: closes the connection; statements still prepared on it keep it
  // alive until they are finished.
  void Close();

  bool IsOpen() const { return db_ != nullptr; }

  // SetBusyTimeout: how long each statement from now on waits for a lock
  // another connection holds before it fails (20 s from Open).
  void SetBusyTimeout(std::chrono::milliseconds wait);
  // BusyTimeout: that wait (0 while closed).
  std::chrono::milliseconds BusyTimeout() const;

  // GiveUpWaitingWhen: from now on a wait for a lock ends (and its statement
  // fails as busy) within a tenth of a second once `*flag` is set, so a
  // program that closes does not wait for another program's lock. `flag`
  // must outlive the connection; nullptr waits the whole time again. Kept
  // across Open.
  void GiveUpWaitingWhen(const std::atomic<uint8_t>* flag);

  // IsLocked: the most recent failure on this connection came from a lock
  // that another connection held past the wait. Ask right after the failed
  // call: the next statement prepared on the connection forgets it.
  bool IsLocked() const;

  // Exec: runs one statement, discarding any rows it returns. True when it ran
  // to completion. Text after the first statement other than blanks and ';' is
  // refused (false, nothing run), so one call can never run two statements.
  bool Exec(std::string_view sql);

  // ErrorText: the message of the most recent failure on this connection (or
  // of the failed Open); empty when there is none.
  std::string ErrorText() const;

  // LastInsertId: the rowid of the most recent successful INSERT.
  int64_t LastInsertId() const;

  // Changes: rows changed by the most recent INSERT, UPDATE or DELETE.
  int Changes() const;

  sqlite3* Handle() const { return db_; }

  // How a statement waits for another connection's lock: read by SQLite's
  // busy handler on whichever thread runs the statement, so it stays at one
  // address while the connection moves.
  struct LockWait {
    std::atomic<int> timeoutMs{0};
    std::atomic<const std::atomic<uint8_t>*> giveUp{nullptr};
  };

 private:
  sqlite3* db_ = nullptr;
  std::string error_;  // failures SQLite does not report itself (open, refused text)
  std::unique_ptr<LockWait> wait_;
};

// The storage class of a value, as SQLite orders them: NULL first, then the
// numbers (integers and reals compared by value), then texts, then blobs.
enum class ColumnStorage { kNull, kInteger, kReal, kText, kBlob };

enum class StepResult {
  kRow,    // a row is available through the Column* calls
  kDone,   // the statement has finished; no (more) rows
  kError,  // the statement failed; see SqliteDb::ErrorText
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Prepare: compiles the first statement of `sql` on `db` (finishing any
  // statement this object held). False on a syntax error, an unknown table or
  // column, or a closed connection.
  bool Prepare(const SqliteDb& db, std::string_view sql);

  bool IsPrepared() const { return stmt_ != nullptr; }

  // Bind*: set parameter `index` (1-based, as "?" or "?NNN" number them)
  // before the first Step or after Reset. False for an index out of range.
  bool BindText(int index, std::string_view value);
  bool BindInt64(int index, int64_t value);
  bool BindDouble(int index, double value);
  bool BindNull(int index);

  // Step: advances to the next row.
  StepResult Step();

  // Reset: rewinds the statement so it can run again; bindings are kept.
  void Reset();

  // ColumnCount: the number of result columns; known once prepared, also
  // when no row comes back. 0 when not prepared.
  int ColumnCount() const;

  // ColumnName: the name of result column `index` (0-based), "" when out of range.
  std::string ColumnName(int index) const;

  // Column*: the value of column `index` (0-based) of the current row,
  // converted by SQLite's rules (NULL gives "", 0 or 0.0). Out-of-range
  // indexes and calls without a current row give the same empty values.
  std::string ColumnText(int index) const;
  int64_t ColumnInt64(int index) const;
  double ColumnDouble(int index) const;
  bool ColumnIsNull(int index) const;
  // ColumnStorageOf: the storage class of column `index` of the current row
  // (kNull out of range or without a row). Read it before any Column* call
  // on that column, which may convert the value.
  ColumnStorage ColumnStorageOf(int index) const;

  // Finish: releases the statement; the object can be prepared again.
  void Finish();

 private:
  bool ValidColumn(int index) const;
  sqlite3_stmt* stmt_ = nullptr;
  bool has_row_ = false;
};

}  // namespace os
