// Creating a database file that did not exist, complete with its schema.
#pragma once
#include <initializer_list>
#include <string_view>

namespace os {

// CreateDatabaseFile: when nothing exists at the system path `path`, builds a
// new SQLite database in a temporary file beside it, runs `statements` on it
// in order and moves it to `path`. Returns true when the new file is in place.
// An existing file is never opened or changed (false). A statement that fails
// discards the new file (false), so a crash or error never leaves a database
// without its tables behind, and two programs starting at once cannot both
// create one: the second finds the first's file and leaves it alone.
bool CreateDatabaseFile(std::string_view path, std::initializer_list<std::string_view> statements);

}  // namespace os
