// Bodies of the routines in pending_handlers.h until their parts are built.
#include "collection/pending_handlers.h"

#include "collection/collection_state.h"
#include "collection/record_saving.h"
#include "common/config_file.h"
#include "common/sql_text.h"

namespace collection {

void AddMarker(int) {}
void DeleteMarker(int) {}
void OnMarkerTypeChange(int) {}
void RefreshMarkerControls() {}
std::string ValidateMarkers() { return {}; }
float BpmFromMarkers() { return RecordBpm; }
// Stored beat lists hold the escaped form of the editor's lines; undoing the
// escape gives the lines back, and saving escapes them again unchanged.
std::string BeatListToEditor(std::string_view stored) { return UnescapeSqlText(stored); }

}  // namespace collection
