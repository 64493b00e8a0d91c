#include "collection/collection_state.h"

namespace collection {

int64_t RecordCount = 0;
bool NewRecordMode = true;
bool ListReady = false;
int64_t LastListRow = 0;
std::string SavedSnapshot;
std::string FormRecordId;
bool RecordLoading = false;
float RecordBpm = 0;
int64_t LastItem = 0;
std::string CollectionProgramFolder;

os::SqliteDb& EditorDb() {
  static os::SqliteDb db;
  return db;
}

void ResetCollectionState() {
  RecordCount = 0;
  NewRecordMode = true;
  ListReady = false;
  LastListRow = 0;
  SavedSnapshot.clear();
  FormRecordId.clear();
  RecordLoading = false;
  RecordBpm = 0;
  LastItem = 0;
  EditorDb().Close();
}

}  // namespace collection
