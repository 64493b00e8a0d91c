#include "jingles/jingles_state.h"

namespace jingles {

int64_t RecordCount = 0;
bool NewRecordMode = true;
bool ListReady = false;
int64_t LastListRow = 0;
std::string FormJingleId;
std::string JinglesProgramFolder;

os::SqliteDb& JinglesDb() {
  static os::SqliteDb db;
  return db;
}

void ResetJinglesState() {
  RecordCount = 0;
  NewRecordMode = true;
  ListReady = false;
  LastListRow = 0;
  FormJingleId.clear();
  JinglesDb().Close();
}

}  // namespace jingles
