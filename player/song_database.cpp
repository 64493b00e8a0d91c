// The player's song-database connection.
#include "player/song_database.h"

#include <mutex>
#include <utility>

#include "platform/os/sqlite_db.h"

namespace {

// Guards the connection object itself (open, close, and use while open) and
// the trace hook. SQLite serialises the calls on the connection; this lock is
// only held while a statement is prepared, so long queries on two threads
// still run one call at a time inside SQLite, not under this lock.
std::mutex g_db_mutex;
os::SqliteDb g_db;
std::function<void(std::string_view)> g_trace;
// Openings and closings of g_db, guarded by g_db_mutex: a data version is
// only comparable with one read on the same connection.
uint64_t g_connection_count = 0;

// Trace: hands `sql` to the trace hook, called outside the lock.
void Trace(std::string_view sql) {
  std::function<void(std::string_view)> trace;
  {
    std::lock_guard<std::mutex> lock(g_db_mutex);
    trace = g_trace;
  }
  if (trace) trace(sql);
}

// PrepareOnSongDb: prepares `sql` on the connection; false when it is closed.
bool PrepareOnSongDb(os::SqliteStatement& st, std::string_view sql) {
  std::lock_guard<std::mutex> lock(g_db_mutex);
  if (!g_db.IsOpen()) return false;
  return st.Prepare(g_db, sql);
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
  std::lock_guard<std::mutex> lock(g_db_mutex);
  g_db.Close();
  ++g_connection_count;
  if (!g_db.Open(path, os::DbOpenMode::kQueryOnly)) return false;
  // Every playlist row runs a random draw over a BPM window, which visits
  // rows all over the table; a page cache that holds a large collection
  // whole keeps those draws from re-reading the file. No memory map: a file
  // shrunk or replaced under the player must fail a query, not fault a read.
  g_db.Exec("PRAGMA cache_size=-131072");
  return true;
}

void CloseSongDatabase() {
  std::lock_guard<std::mutex> lock(g_db_mutex);
  g_db.Close();
  ++g_connection_count;
}

SongRow QueryFirstSongRow(std::string_view sql) {
  Trace(sql);
  SongRow row;
  os::SqliteStatement st;
  if (!PrepareOnSongDb(st, sql)) {
    row.failed = true;
    return row;
  }
  const os::StepResult step = st.Step();
  if (step != os::StepResult::kRow) {
    row.failed = step == os::StepResult::kError;
    return row;
  }
  row.found = true;
  const int n = st.ColumnCount();
  row.columns.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    SongColumn& c = row.columns[static_cast<size_t>(i)];
    c.text = st.ColumnText(i);
    c.integer = st.ColumnInt64(i);
    c.number = st.ColumnDouble(i);
  }
  return row;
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
  SongDataStamp stamp;
  os::SqliteStatement st;
  {
    std::lock_guard<std::mutex> lock(g_db_mutex);
    stamp.connection = g_connection_count;
    if (!g_db.IsOpen() || !st.Prepare(g_db, "PRAGMA data_version")) return stamp;
  }
  if (st.Step() == os::StepResult::kRow) stamp.version = st.ColumnInt64(0);
  return stamp;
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
