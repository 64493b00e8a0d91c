// The collection editor's program state: one record, CollectionState, and its
// one instance, Collection.
//
// Owner: the GUI thread, which runs the whole editor. The only code of the
// editor on another thread, the preview's skip callback on the audio engine's
// thread, touches none of it. Each member's start-up value is the one written
// at its declaration; ResetCollectionState puts them all back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "collection/record_list_rows.h"
#include "editor/editor_state.h"
#include "platform/os/sqlite_db.h"

namespace collection {

// The state both editors keep (RecordCount, NewRecordMode,
// ListReady, LastListRow, FormRecordId, the program folder and the connection
// to data/database.sqlite), and the collection editor's own.
struct CollectionState : EditorState {
  // SavedSnapshot: RecordSnapshot() of the form when a record was last loaded,
  // cleared or saved; the form is unsaved while the two differ.
  std::string SavedSnapshot;
  // RecordLoading: on while ShowRecord runs.
  bool RecordLoading = false;
  // RecordBpm: the BPM of the shown record (single precision).
  float RecordBpm = 0;
  // LastItem: the list row read from and written to the settings file.
  int64_t LastItem = 0;
  // SortItem: the Order combo's item whose order the list shows (the list
  // starts in id order).
  int64_t SortItem = 0;
  // The record list's rows, which the list gadget shows (RecordRows()).
  std::shared_ptr<RecordListSource> recordList = std::make_shared<RecordListSource>();
};

extern CollectionState Collection;

// The members under the names the editor's routines use.
inline int64_t& RecordCount = Collection.RecordCount;
inline bool& NewRecordMode = Collection.NewRecordMode;
inline bool& ListReady = Collection.ListReady;
inline int64_t& LastListRow = Collection.LastListRow;
inline std::string& SavedSnapshot = Collection.SavedSnapshot;
inline std::string& FormRecordId = Collection.FormRecordId;
inline bool& RecordLoading = Collection.RecordLoading;
inline float& RecordBpm = Collection.RecordBpm;
inline int64_t& LastItem = Collection.LastItem;
inline int64_t& SortItem = Collection.SortItem;
inline std::string& CollectionProgramFolder = Collection.ProgramFolder;

// EditorDb: the editor's connection (EditorState::Connection).
inline os::SqliteDb& EditorDb() { return Collection.Connection(); }

// ResetCollectionState: every member to its start-up value, the connection
// closed.
void ResetCollectionState();

}  // namespace collection
