// Whether a database table holds a usable first row.
#pragma once
#include <string_view>

// IsTableEmpty: true when no file exists at the system path `databasePath`, or
// when "SELECT filename FROM <table> LIMIT 1" gives no row, fails, or gives an
// empty file name. The file is opened read-only on a connection of its own,
// never created. `table` is one of the suite's fixed table names.
bool IsTableEmpty(std::string_view databasePath, std::string_view table);
