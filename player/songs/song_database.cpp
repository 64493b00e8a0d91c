// The player's song-database connection.
#include "player/songs/song_database.h"

#include <cassert>
#include <mutex>
#include <optional>
#include <utility>

#include "common/audio_library.h"
#include "common/song_page_cache.h"
#include "platform/os/sqlite_db.h"
#include "player/program/player_state.h"

namespace {

// The connection: this file's part of the player's state record
// (player_state.h); `g_db_mutex` guards the others.
std::mutex& g_db_mutex = Player.songDb.lock;
os::SqliteDb& g_db = Player.songDb.db;
std::function<void(std::string_view)>& g_trace = Player.songDb.trace;
uint64_t& g_connection_count = Player.songDb.connectionCount;
using KeptStatements = SongConnectionRecord::KeptStatements;
KeptStatements& g_kept = Player.songDb.kept;
std::optional<SongDataStamp>& g_reading = Player.songDb.reading;
constexpr std::string_view kRowByIdSql = "SELECT * FROM music WHERE id=?1 LIMIT 1";
constexpr std::string_view kDataVersionSql = "PRAGMA data_version";
constexpr std::string_view kBoundsAsRealSql = "SELECT CAST(?1 AS REAL), CAST(?2 AS REAL)";

// TraceHook: the trace hook, copied so that it is called outside the lock.
std::function<void(std::string_view)> TraceHook() {
  std::lock_guard<std::mutex> lock(g_db_mutex);
  return g_trace;
}

// Trace: hands `sql` to the trace hook.
void Trace(std::string_view sql) {
  if (const auto trace = TraceHook()) trace(sql);
}

// PrepareOnSongDb: prepares `sql` on the connection; false when it is closed.
bool PrepareOnSongDb(os::SqliteStatement& st, std::string_view sql) {
  assert(!OnMixingThread());
  std::lock_guard<std::mutex> lock(g_db_mutex);
  if (!g_db.IsOpen()) return false;
  return st.Prepare(g_db, sql);
}

// CloseConnection: ends the connection with its kept statements and its read
// transaction (closing ends it). The caller holds g_db_mutex.
void CloseConnection() {
  g_kept = KeptStatements{};
  g_reading.reset();
  g_db.Close();
  ++g_connection_count;
}

// KeptUse: a kept statement for one use, compiled on first use, rewound when
// the use ends. Not usable (IsReady false) while the connection is closed or
// the text does not compile. The caller holds g_db_mutex for its life.
class KeptUse {
 public:
  KeptUse(os::SqliteStatement& st, std::string_view sql) : st_(st) {
    assert(!OnMixingThread());
    if (g_db.IsOpen() && !st_.IsPrepared()) st_.Prepare(g_db, sql);
  }
  ~KeptUse() { st_.Reset(); }
  KeptUse(const KeptUse&) = delete;
  KeptUse& operator=(const KeptUse&) = delete;
  bool IsReady() const { return g_db.IsOpen() && st_.IsPrepared(); }
  os::SqliteStatement& operator*() const { return st_; }
  os::SqliteStatement* operator->() const { return &st_; }

 private:
  os::SqliteStatement& st_;
};

// FailedRow: the result of a query that could not run (locked, closed or
// damaged database), told apart from one that found no row.
SongRow FailedRow() {
  SongRow row;
  row.failed = true;
  return row;
}

// CaptureRow: the current row of `st` as a SongRow.
SongRow CaptureRow(const os::SqliteStatement& st) {
  SongRow row;
  row.found = true;
  const int n = st.ColumnCount();
  row.columns.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    SongColumn& c = row.columns[static_cast<size_t>(i)];
    switch (st.ColumnStorageOf(i)) {
      case os::ColumnStorage::kNull:
        break;  // "", 0 and 0.0, as SQLite converts a NULL
      case os::ColumnStorage::kInteger:
        // SQLite writes an integer as plain decimal digits and widens it to
        // a double this same way; converting here spares it a text per column.
        c.integer = st.ColumnInt64(i);
        c.text = std::to_string(c.integer);
        c.number = static_cast<double>(c.integer);
        break;
      default:
        c.text = st.ColumnText(i);
        c.integer = st.ColumnInt64(i);
        c.number = st.ColumnDouble(i);
        break;
    }
  }
  return row;
}

// ReadDataStamp: the connection's stamp read now. The caller holds g_db_mutex.
SongDataStamp ReadDataStamp() {
  SongDataStamp stamp;
  stamp.connection = g_connection_count;
  KeptUse st(g_kept.dataVersion, kDataVersionSql);
  if (st.IsReady() && st->Step() == os::StepResult::kRow) stamp.version = st->ColumnInt64(0);
  return stamp;
}

}  // namespace

std::string SongRow::Text(int i) const {
  return i >= 0 && i < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(i)].text : std::string();
}

int64_t SongRow::Integer(int i) const {
  return i >= 0 && i < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(i)].integer : 0;
}

double SongRow::Number(int i) const {
  return i >= 0 && i < static_cast<int>(columns.size()) ? columns[static_cast<size_t>(i)].number : 0.0;
}

bool OpenSongDatabase(std::string_view path) {
  assert(!OnMixingThread());
  std::lock_guard<std::mutex> lock(g_db_mutex);
  CloseConnection();
  // The closing does not wait for the preparation's query to outlast
  // another program's lock.
  g_db.GiveUpWaitingWhen(&ClosingFlag);
  if (!g_db.Open(path, os::DbOpenMode::kQueryOnly)) return false;
  // Every playlist row runs a random draw over a BPM window, which visits
  // rows all over the table. No memory map: a file shrunk or replaced under
  // the player must fail a query, not fault a read.
  g_db.Exec(kSongPageCachePragma);
  return true;
}

void CloseSongDatabase() {
  std::lock_guard<std::mutex> lock(g_db_mutex);
  CloseConnection();
}

SongRow QueryFirstSongRow(std::string_view sql) {
  Trace(sql);
  os::SqliteStatement st;
  if (!PrepareOnSongDb(st, sql)) return FailedRow();
  const os::StepResult step = st.Step();
  if (step != os::StepResult::kRow) return step == os::StepResult::kError ? FailedRow() : SongRow{};
  return CaptureRow(st);
}

std::string SongQueryById(int64_t id) {
  return "SELECT * FROM music WHERE id='" + std::to_string(id) + "' LIMIT 1";
}

SongRow QuerySongRowById(int64_t id) {
  // The text is made only for a trace.
  if (const auto trace = TraceHook()) trace(SongQueryById(id));
  std::lock_guard<std::mutex> lock(g_db_mutex);
  KeptUse st(g_kept.rowById, kRowByIdSql);
  // The id is bound as an integer: the text query's '<id>' meets the id
  // column's integer affinity and compares as that same integer. A statement
  // that cannot run is a failed query, not a song gone from the collection.
  if (!st.IsReady() || !st->BindInt64(1, id)) return FailedRow();
  const os::StepResult step = st->Step();
  if (step != os::StepResult::kRow) return step == os::StepResult::kError ? FailedRow() : SongRow{};
  return CaptureRow(*st);
}

std::optional<SongBounds> SongBoundsAsReal(std::string_view low, std::string_view high) {
  Trace(kBoundsAsRealSql);
  std::lock_guard<std::mutex> lock(g_db_mutex);
  KeptUse st(g_kept.boundsAsReal, kBoundsAsRealSql);
  if (!st.IsReady() || !st->BindText(1, low) || !st->BindText(2, high) || st->Step() != os::StepResult::kRow) {
    return std::nullopt;
  }
  return SongBounds{st->ColumnDouble(0), st->ColumnDouble(1)};
}

std::vector<int64_t> QuerySongIntegers(std::string_view sql, const std::vector<int64_t>& bound_integers,
                                       const std::vector<double>& bound_numbers) {
  Trace(sql);
  std::vector<int64_t> out;
  os::SqliteStatement st;
  if (!PrepareOnSongDb(st, sql)) return out;
  int index = 1;
  for (int64_t v : bound_integers) st.BindInt64(index++, v);
  for (double v : bound_numbers) st.BindDouble(index++, v);
  while (st.Step() == os::StepResult::kRow) out.push_back(st.ColumnInt64(0));
  return out;
}

bool ForEachSongRow(std::string_view sql, const std::vector<std::string>& bound_texts,
                    const std::function<void(const os::SqliteStatement&)>& row) {
  Trace(sql);
  os::SqliteStatement st;
  if (!PrepareOnSongDb(st, sql)) return false;
  int index = 1;
  for (const std::string& text : bound_texts) {
    if (!st.BindText(index++, text)) return false;
  }
  while (true) {
    const os::StepResult r = st.Step();
    if (r == os::StepResult::kDone) return true;
    if (r == os::StepResult::kError) return false;
    row(st);
  }
}

SongDataStamp CurrentSongDataStamp() {
  std::lock_guard<std::mutex> lock(g_db_mutex);
  if (g_reading) return *g_reading;
  return ReadDataStamp();
}

SongReadTransaction::SongReadTransaction() {
  std::lock_guard<std::mutex> lock(g_db_mutex);
  if (!g_db.IsOpen() || g_reading) return;
  if (!g_db.Exec("BEGIN")) return;
  // The version read takes the shared lock, which the transaction then keeps.
  const SongDataStamp stamp = ReadDataStamp();
  if (stamp.version < 0) {
    // Nothing could be read (busy past the time-out, not a database): no
    // lock is held, and the queries go on one by one as without it.
    if (!g_db.Exec("COMMIT")) g_db.Exec("ROLLBACK");
    return;
  }
  g_reading = stamp;
  began_ = true;
  connection_ = g_connection_count;
}

SongReadTransaction::~SongReadTransaction() {
  std::lock_guard<std::mutex> lock(g_db_mutex);
  // Closing the connection it began on has ended it already.
  if (!began_ || connection_ != g_connection_count) return;
  g_reading.reset();
  if (!g_db.Exec("COMMIT")) g_db.Exec("ROLLBACK");
}

std::vector<std::string> QuerySongTexts(std::string_view sql) {
  Trace(sql);
  std::vector<std::string> out;
  os::SqliteStatement st;
  if (!PrepareOnSongDb(st, sql)) return out;
  while (st.Step() == os::StepResult::kRow) out.push_back(st.ColumnText(0));
  return out;
}

void SetSongQueryTrace(std::function<void(std::string_view)> trace) {
  std::lock_guard<std::mutex> lock(g_db_mutex);
  g_trace = std::move(trace);
}
