/*
 * Wraps SQLite connections and prepared statements as owned handles. SqliteDb::Open checks the
 * path, opens a serialized connection and registers WaitForLock with the heap-held LockWait, whose
 * timeout and give-up flag SetBusyTimeout and GiveUpWaitingWhen change while statements run. Exec
 * runs one statement text. SqliteStatement prepares on a SqliteDb's handle and is driven through
 * Prepare, Bind*, Step and Column*, then Reset or Finish. Errors come from SQLite's last error on
 * the connection and fall back to error_ for failures SQLite never sees.
 */
#include "platform/os/sqlite_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <thread>
#include <utility>

#include "platform/os/files.h"
#include "platform/os/native_path.h"

namespace os {
namespace {

// Every Open writes this into LockWait, so a wait set with SetBusyTimeout lasts only until the
// next Open.
constexpr int kBusyTimeoutMs = 20000;

// WaitForLock: SQLite's busy handler. Waits as SQLite's own busy time-out
// does (short naps that grow, `count` of them so far) until the connection's
// time-out is spent; but never sleeps more than a tenth of a second at once,
// and gives up as soon as the connection's give-up flag is set.
int WaitForLock(void* arg, int count) {
  // Nap lengths in ms for the first 12 retries, 328 ms in all; each later retry naps kLongestNap.
  // With the default 20000 ms, count 208 has waited 328 + 196*100 = 19928 and naps 72, and count
  // 209 gives up.
  static constexpr int kNaps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kLongestNap = 100;
  const auto& wait = *static_cast<const SqliteDb::LockWait*>(arg);
  const auto givenUp = [&wait] {
    const std::atomic<uint8_t>* flag = wait.giveUp.load();
    return flag != nullptr && flag->load() != 0;
  };
  if (givenUp()) return 0;
  const int known = static_cast<int>(std::size(kNaps));
  int waited = 0;
  // waited is the planned total of earlier naps, not measured time: count 3 gives 1+2+5 = 8 ms,
  // then a nap of kNaps[3] = 10.
  for (int i = 0; i < std::min(count, known); ++i) waited += kNaps[i];
  if (count > known) waited += (count - known) * kLongestNap;
  const int timeout = wait.timeoutMs.load();
  // Returning 0 ends the retries, and the statement fails as busy; a timeout of 0 gives up at the
  // first call.
  if (waited >= timeout) return 0;
  const int nap = std::min(count < known ? kNaps[count] : kLongestNap, timeout - waited);
  std::this_thread::sleep_for(std::chrono::milliseconds(nap));
  // Checked again after the nap, so a flag set during the sleep ends the wait within one nap.
  return givenUp() ? 0 : 1;
}

// A null tail counts as nothing left.
bool OnlySeparatorsLeft(const char* tail) {
  for (; tail && *tail; ++tail) {
    const char c = *tail;
    if (c != ';' && c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v') return false;
  }
  return true;
}

}  // namespace

SqliteDb::~SqliteDb() { Close(); }

SqliteDb::SqliteDb(SqliteDb&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), error_(std::move(other.error_)), wait_(std::move(other.wait_)) {}

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
  if (this != &other) {
    Close();
    db_ = std::exchange(other.db_, nullptr);
    error_ = std::move(other.error_);
    wait_ = std::move(other.wait_);
  }
  return *this;
}

bool SqliteDb::Open(std::string_view path, DbOpenMode mode) {
  // Closing first means a failed Open leaves the object closed; db_ is set only after every later
  // step succeeds.
  Close();
  error_.clear();
  std::string native = NativePath(path);
  if (native.empty()) {
    error_ = "no database file name";
    return false;
  }
  // A relative name that looks like "file:..." must stay a file name, whatever
  // URI handling the SQLite build enables.
  if (native[0] != '/') native = "./" + native;
  // SQLite opens the file itself, and would wait for ever on a named pipe
  // (it opens one read-only when it may not write it); a device is no
  // database either.
  if (KindOfEntry(native) == EntryKind::kOther) {
    error_ = "not a regular file";
    return false;
  }
  int flags = SQLITE_OPEN_FULLMUTEX;
  switch (mode) {
    case DbOpenMode::kReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case DbOpenMode::kReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case DbOpenMode::kCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case DbOpenMode::kQueryOnly: flags |= SQLITE_OPEN_READWRITE; break;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(native.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 can hand back a handle even on failure; its message is more precise than the
    // bare code, and the handle must still be closed.
    error_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return false;
  }
  // wait_ is kept across Open, so a give-up flag set earlier stays; only the timeout is reset.
  if (!wait_) wait_ = std::make_unique<LockWait>();
  wait_->timeoutMs = kBusyTimeoutMs;
  sqlite3_busy_handler(db, WaitForLock, wait_.get());
  if (mode == DbOpenMode::kQueryOnly &&
      sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error_ = sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    return false;
  }
  db_ = db;
  return true;
}

void SqliteDb::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteDb::Exec(std::string_view sql) {
  error_.clear();
  if (!db_) return false;
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // On a prepare failure error_ stays empty, and ErrorText reports SQLite's message from the
  // connection.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail) != SQLITE_OK) return false;
  const char* end = sql.data() + sql.size();
  // Copied so the check gets a NUL-terminated text, which a string_view does not promise; "SELECT
  // 1; DROP TABLE t" leaves " DROP TABLE t" and is refused, while "SELECT 1;\n" passes.
  std::string rest(tail ? tail : end, end);
  if (!OnlySeparatorsLeft(rest.c_str())) {
    sqlite3_finalize(stmt);
    // After a successful prepare the connection's error code is OK, so ErrorText falls back to
    // this message.
    error_ = "more than one statement in one call";
    return false;
  }
  if (!stmt) return true;  // only blanks or a comment: nothing to run
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
  }
  sqlite3_finalize(stmt);
  // Rows are stepped over and dropped; any end other than SQLITE_DONE, busy included, is a
  // failure.
  return rc == SQLITE_DONE;
}

std::string SqliteDb::ErrorText() const {
  if (db_ && sqlite3_errcode(db_) != SQLITE_OK) return sqlite3_errmsg(db_);
  return error_;
}

void SqliteDb::SetBusyTimeout(std::chrono::milliseconds wait) {
  // Ignored while closed. The count is clamped to 0..INT32_MAX to fit the int field, so a negative
  // wait acts as 0.
  if (db_ && wait_) wait_->timeoutMs = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INT32_MAX));
}

std::chrono::milliseconds SqliteDb::BusyTimeout() const {
  return std::chrono::milliseconds(db_ && wait_ ? wait_->timeoutMs.load() : 0);
}

void SqliteDb::GiveUpWaitingWhen(const std::atomic<uint8_t>* flag) {
  if (!wait_) wait_ = std::make_unique<LockWait>();
  wait_->giveUp = flag;
}

bool SqliteDb::IsLocked() const {
  if (!db_) return false;
  // Masking with 0xff reduces an extended result code to its primary code, so SQLITE_BUSY_SNAPSHOT
  // counts as SQLITE_BUSY.
  const int code = sqlite3_errcode(db_) & 0xff;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

int64_t SqliteDb::LastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int SqliteDb::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }

SqliteStatement::~SqliteStatement() { Finish(); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), has_row_(std::exchange(other.has_row_, false)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    Finish();
    stmt_ = std::exchange(other.stmt_, nullptr);
    has_row_ = std::exchange(other.has_row_, false);
  }
  return *this;
}

bool SqliteStatement::Prepare(const SqliteDb& db, std::string_view sql) {
  Finish();
  if (!db.Handle()) return false;
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement is compiled; unlike Exec, any text after it is ignored without error.
  if (sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return false;
  }
  stmt_ = stmt;  // null for a text without a statement: Step then reports done
  return stmt_ != nullptr;
}

bool SqliteStatement::BindText(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` may end right after the call.
  return stmt_ && sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
                      SQLITE_OK;
}

bool SqliteStatement::BindInt64(int index, int64_t value) {
  return stmt_ && sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::BindDouble(int index, double value) {
  return stmt_ && sqlite3_bind_double(stmt_, index, value) == SQLITE_OK;
}

bool SqliteStatement::BindNull(int index) { return stmt_ && sqlite3_bind_null(stmt_, index) == SQLITE_OK; }

StepResult SqliteStatement::Step() {
  // Cleared first, so after kDone or kError the Column* calls give empty values.
  has_row_ = false;
  if (!stmt_) return StepResult::kError;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) {
    has_row_ = true;
    return StepResult::kRow;
  }
  return rc == SQLITE_DONE ? StepResult::kDone : StepResult::kError;
}

void SqliteStatement::Reset() {
  has_row_ = false;
  if (stmt_) sqlite3_reset(stmt_);
}

int SqliteStatement::ColumnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

std::string SqliteStatement::ColumnName(int index) const {
  if (!stmt_ || index < 0 || index >= ColumnCount()) return {};
  const char* name = sqlite3_column_name(stmt_, index);
  return name ? name : "";
}

bool SqliteStatement::ValidColumn(int index) const {
  // has_row_ also covers the time between Reset and the next Step.
  return stmt_ && has_row_ && index >= 0 && index < sqlite3_data_count(stmt_);
}

std::string SqliteStatement::ColumnText(int index) const {
  if (!ValidColumn(index)) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  // Read after sqlite3_column_text so the length counts the text just produced; copying by length
  // keeps embedded NUL bytes.
  const int bytes = sqlite3_column_bytes(stmt_, index);
  return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

int64_t SqliteStatement::ColumnInt64(int index) const {
  return ValidColumn(index) ? sqlite3_column_int64(stmt_, index) : 0;
}

double SqliteStatement::ColumnDouble(int index) const {
  return ValidColumn(index) ? sqlite3_column_double(stmt_, index) : 0.0;
}

bool SqliteStatement::ColumnIsNull(int index) const {
  return !ValidColumn(index) || sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

ColumnStorage SqliteStatement::ColumnStorageOf(int index) const {
  if (!ValidColumn(index)) return ColumnStorage::kNull;
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER: return ColumnStorage::kInteger;
    case SQLITE_FLOAT: return ColumnStorage::kReal;
    case SQLITE_TEXT: return ColumnStorage::kText;
    case SQLITE_BLOB: return ColumnStorage::kBlob;
    default: return ColumnStorage::kNull;
  }
}

void SqliteStatement::Finish() {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  has_row_ = false;
}

}  // namespace os
