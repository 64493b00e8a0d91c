// The collection editor's program state: plain globals owned by the GUI
// thread (the editor runs on that thread alone), created at start-up.
#pragma once
#include <cstdint>
#include <string>

#include "platform/os/sqlite_db.h"

namespace collection {

// RecordCount: rows of the record list.
extern int64_t RecordCount;
// NewRecordMode: on while the form holds a record that is not yet stored;
// SaveRecord inserts while it is on and updates otherwise.
extern bool NewRecordMode;
// ListReady: off until the record list is filled at start-up; list events
// are ignored while it is off.
extern bool ListReady;
// LastListRow: the list row of the record the form holds (-1 while it holds
// none); a list change to it does nothing. SelectFormRecordRow keeps it.
extern int64_t LastListRow;
// SavedSnapshot: RecordSnapshot() of the form when a record was last loaded,
// cleared or saved; the form is unsaved while the two differ.
extern std::string SavedSnapshot;
// FormRecordId: the id text of the stored record the form holds: set when
// ShowRecord loads a record and by a successful INSERT, emptied when that
// record is deleted; meaningless while NewRecordMode is on. Save (UPDATE),
// Delete and Test transitions act on this record alone, never on the
// selected row's.
extern std::string FormRecordId;
// RecordLoading: on while ShowRecord runs.
extern bool RecordLoading;
// RecordBpm: the BPM of the shown record (single precision).
extern float RecordBpm;
// LastItem: the list row read from and written to the settings file.
extern int64_t LastItem;
// CollectionProgramFolder: the program folder the editor started in, in the
// system's form ending with '\'.
extern std::string CollectionProgramFolder;

// EditorDb: the editor's one connection to data/database.sqlite, open from
// start-up to the close sequence; every statement of the editor runs on it.
os::SqliteDb& EditorDb();

// ResetCollectionState: every value above to its start-up value, the
// connection closed.
void ResetCollectionState();

}  // namespace collection
