#include "jingles/jingles_table.h"

#include "platform/os/new_database.h"

bool CreateJinglesDatabase(std::string_view path) { return os::CreateDatabaseFile(path, {kCreateJinglesTableSql}); }
