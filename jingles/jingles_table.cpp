/*
 * Creates the database file holding the jingles table, on the GUI thread only.
 */
#include "jingles/jingles_table.h"

#include <cassert>

#include "common/gui_thread.h"
#include "platform/os/new_database.h"

bool CreateJinglesDatabase(std::string_view path) {
  assert(OnGuiThread());
  return os::CreateDatabaseFile(path, {kCreateJinglesTableSql});
}
