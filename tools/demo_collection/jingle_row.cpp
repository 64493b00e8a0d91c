/*
 * Builds the jingles table INSERT, storing the file relative to the jingles root and the continue
 * point with colons turned into dots, both escaped with SqlQuote.
 */
#include "tools/demo_collection/jingle_row.h"

#include <algorithm>

#include "common/sql_text.h"

namespace demo {

std::string JingleInsertSql(const std::string& jingles_root, const std::string& file,
                            const std::string& continue_point) {
  std::string stored = continue_point;
  std::replace(stored.begin(), stored.end(), ':', '.');
  return "INSERT INTO jingles (filename, continue) VALUES ('" + SqlQuote(StripRootPath(jingles_root, file), true) +
         "', '" + SqlQuote(stored, true) + "')";
}

}  // namespace demo
