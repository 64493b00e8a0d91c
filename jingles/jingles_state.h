// The jingles editor's program state: plain globals owned by the GUI thread
// (the editor runs on that thread alone), set at start-up.
#pragma once
#include <cstdint>
#include <string>

#include "platform/os/sqlite_db.h"

namespace jingles {

// MaxJingles: the most jingles the table holds; Add refuses more.
inline constexpr int64_t MaxJingles = 255;

// RecordCount: rows of the jingle list.
extern int64_t RecordCount;
// NewRecordMode: on while the form holds no stored jingle (at start, after
// Add, after the last jingle was deleted); SaveJingle inserts while it is on
// and updates otherwise.
extern bool NewRecordMode;
// ListReady: off until the list is filled at start-up; list events are
// ignored while it is off.
extern bool ListReady;
// LastListRow: the list row of the jingle the form holds (-1 while it holds
// none); a list change to it does nothing. SelectFormJingleRow keeps it.
extern int64_t LastListRow;
// FormJingleId: the id text of the stored jingle the form holds: set when
// ShowJingle loads a jingle and by a successful INSERT, emptied when that
// jingle is deleted; meaningless while NewRecordMode is on. Save (UPDATE)
// and Delete act on this jingle alone, never on the selected row's.
extern std::string FormJingleId;
// JinglesProgramFolder: the program folder the editor started in, in the
// system's form ending with '\'.
extern std::string JinglesProgramFolder;

// JinglesDb: the editor's one connection to data/jingles.sqlite, open from
// start-up to the close sequence; every statement of the editor runs on it.
os::SqliteDb& JinglesDb();

// ResetJinglesState: every value above to its start-up value, the connection
// closed.
void ResetJinglesState();

}  // namespace jingles
