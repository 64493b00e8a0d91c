/*
 * Builds a new SQLite database under a hidden temporary name beside the target, then renames it
 * into place without replacing anything, so the target is either absent or holds the whole schema.
 */
#include "platform/os/new_database.h"

#include <string>

#include "platform/os/files.h"
#include "platform/os/native_path.h"
#include "platform/os/random.h"
#include "platform/os/sqlite_db.h"

namespace os {

bool CreateDatabaseFile(std::string_view path, std::initializer_list<std::string_view> statements) {
  const std::string native = NativePath(path);
  if (native.empty() || native.back() == '/' || Exists(native)) return false;
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  const std::string name = native.substr(slash == std::string::npos ? 0 : slash + 1);
  // The temporary file sits in the target's folder, so the rename stays within one file system.
  const std::string temp = folder + "." + name + ".new" + std::to_string(RandomInt(0, 999999999));
  if (Exists(temp)) return false;

  bool ok;
  {
    SqliteDb db;
    ok = db.Open(temp, DbOpenMode::kCreate);
    for (std::string_view sql : statements) {
      if (!ok) break;
      ok = db.Exec(sql);
    }
  }  // closed here, so every page is in the file before it moves
  if (ok) ok = RenameFile(temp, native, /*replace_existing=*/false);
  if (!ok) {
    RemoveFile(temp);
    // SQLite may leave a rollback journal beside the temporary file; it goes too.
    RemoveFile(temp + "-journal");
  }
  return ok;
}

}  // namespace os
