// The player's song-database connection, open for the whole run and used from
// the GUI thread and from the deck preparation or render thread. The player
// only reads: the file must already exist and is opened query-only.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/sqlite_db.h"
#include "player/songs/song_query_values.h"

// SongColumn: one result column of a row, captured as SQLite converts it.
struct SongColumn {
  std::string text;
  int64_t integer = 0;
  double number = 0;
};

// SongRow: the first row of a query. Columns out of range, and every column
// when no row came back, read as "", 0 and 0.0, as the loaders expect.
// `failed`: the query could not run or broke off (connection closed, database
// locked past its time-out, damaged or gone), so no row does not mean the
// collection has none.
struct SongRow {
  bool found = false;
  bool failed = false;
  std::vector<SongColumn> columns;
  std::string Text(int i) const;
  int64_t Integer(int i) const;
  double Number(int i) const;
};

// OpenSongDatabase: opens the existing file at the system path query-only as
// the player's connection (closing any earlier one). False when it does not
// exist or cannot be opened; queries then find no rows.
bool OpenSongDatabase(std::string_view path);

// CloseSongDatabase: closes the connection; later queries find no rows.
void CloseSongDatabase();

// QueryFirstSongRow: runs `sql` on the connection and captures its first row.
// Each call prepares its own statement, so calls from several threads do not
// interleave their rows. A query that cannot run gives no row.
SongRow QueryFirstSongRow(std::string_view sql);

// SongQueryById: "SELECT * FROM music WHERE id='<id>' LIMIT 1", the query of
// one song's row.
std::string SongQueryById(int64_t id);

// QuerySongRowById: the row of SongQueryById(id), read through a statement
// the connection keeps compiled with the id bound (the trace gets the text
// above). Every load of a song known by its id reads its row this way.
SongRow QuerySongRowById(int64_t id);

// SongBoundsAsReal: `low` and `high` as SQLite reads the texts of numbers
// (CAST ... AS REAL), through a statement kept compiled; the trace gets
// "SELECT CAST(?1 AS REAL), CAST(?2 AS REAL)". nullopt while the connection is
// closed.
std::optional<SongBounds> SongBoundsAsReal(std::string_view low, std::string_view high);

// QuerySongIntegers: column 0 of every row of `sql`, with `bound` integers and
// `bound_numbers` bound in order to the parameters ?1, ?2, ... (integers
// first). A query that cannot run gives an empty list.
std::vector<int64_t> QuerySongIntegers(std::string_view sql, const std::vector<int64_t>& bound_integers,
                                       const std::vector<double>& bound_numbers);

// ForEachSongRow: runs `sql` with `bound_texts` bound in order to ?1, ?2, ...
// and hands every result row to `row`, which reads it through the statement's
// Column* calls. False when the query cannot run or fails part-way (the rows
// handed over until then stay handed over).
bool ForEachSongRow(std::string_view sql, const std::vector<std::string>& bound_texts,
                    const std::function<void(const os::SqliteStatement&)>& row);

// CurrentSongDataStamp: the stamp now. Its probe is not a query of the music
// table and is not passed to the query trace. Inside a SongReadTransaction it
// is the stamp read when that began, which holds until it ends.
SongDataStamp CurrentSongDataStamp();

// SongReadTransaction: while one lives, the connection reads one state of
// the collection: it holds SQLite's shared lock (taken once instead of at
// every statement) and reads the data version once. The collection editor's
// writes wait (up to their busy time-out) until it ends, so it must cover
// only a run of queries: never a wait for another thread, an event or a file.
// Every thread's statements on the connection join it. It does not nest (an
// inner one does nothing), and one whose connection was closed or reopened
// meanwhile ends nothing on the new connection. Any thread.
class SongReadTransaction {
 public:
  SongReadTransaction();
  ~SongReadTransaction();
  SongReadTransaction(const SongReadTransaction&) = delete;
  SongReadTransaction& operator=(const SongReadTransaction&) = delete;

 private:
  bool began_ = false;
  uint64_t connection_ = 0;  // the opening of the connection it began on
};

// QuerySongTexts: column 0 of every row of `sql` as text (a NULL gives "").
// A query that cannot run gives an empty list.
std::vector<std::string> QuerySongTexts(std::string_view sql);

// SetSongQueryTrace: every query text run through this file is passed to
// `trace` before it runs (tests compare the exact statements). An empty
// function turns the trace off. Safe from any thread.
void SetSongQueryTrace(std::function<void(std::string_view)> trace);
