// The `jingles` table of data/jingles.sqlite. It has no older layouts and is
// never migrated.
#pragma once
#include <string_view>

// The creating statement, byte for byte (125 characters; a TAB after `id` and
// after `continue`, `filename` declared INTEGER although it holds text).
inline constexpr std::string_view kCreateJinglesTableSql =
    "CREATE TABLE jingles (`id`\tINTEGER Not NULL PRIMARY KEY AUTOINCREMENT"
    ", `filename` INTEGER Not NULL, `continue`\tTEXT Not NULL)";

// CreateJinglesDatabase: when nothing exists at the system path `path`,
// creates the database file holding only the `jingles` table. Returns true
// when it created the file. An existing file, whatever it holds, is left
// untouched (false); a failure leaves no file behind (false). GUI thread
// only (asserted).
bool CreateJinglesDatabase(std::string_view path);
