// The state of the player's song-database connection. Only song_database.cpp
// reads or writes it; the type stands apart so that the player's state record
// can hold the one connection.
#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/os/sqlite_db.h"
#include "player/songs/song_query_values.h"

// `lock` guards every other member: the connection object itself (open,
// close, and use while open), the statements it keeps compiled, the open read
// transaction and the trace hook. SQLite serialises the calls on the
// connection; the lock is held while a statement is prepared and while a kept
// statement runs (bind to reset, one row). Other queries step outside it, so
// long queries on two threads still run one call at a time inside SQLite, not
// under this lock.
struct SongConnectionRecord {
  std::mutex lock;
  os::SqliteDb db;
  std::function<void(std::string_view)> trace;
  // Openings and closings of `db`: a data version is only comparable with one
  // read on the same connection.
  uint64_t connectionCount = 0;
  // Statements the connection keeps compiled: prepared at their first use
  // after an opening and finished before the connection closes, so one thread
  // at a time runs each; every use ends with a reset, which gives back the
  // shared lock the statement took.
  struct KeptStatements {
    os::SqliteStatement rowById;
    os::SqliteStatement dataVersion;
    os::SqliteStatement boundsAsReal;
  } kept;
  // The stamp of the open SongReadTransaction; empty while none is open.
  std::optional<SongDataStamp> reading;
};
