// Whether a database table holds a usable row.
#pragma once
#include <string_view>

// TableState: what the start-up finds in a table.
enum class TableState {
  kUsable,      // at least one row with a file name
  kEmpty,       // no file, no such table, or no row with a file name
  kUnreadable,  // the file cannot be read: damaged, not a database, or locked past the busy time-out
};

// CheckTable: the state of `table` (one of the suite's fixed table names) in
// the existing database at the system path `databasePath`, opened query-only
// on a connection of its own and never created.
TableState CheckTable(std::string_view databasePath, std::string_view table);

// IsTableEmpty: CheckTable gives anything but kUsable.
bool IsTableEmpty(std::string_view databasePath, std::string_view table);
