// The jingles editor's program state: one record, JinglesState, and its one
// instance, Jingles.
//
// Owner: the GUI thread, which runs the whole editor. The only code of the
// editor on another thread, the preview's skip callback on the audio engine's
// thread, touches none of it. Each member's start-up value is the one written
// at its declaration; ResetJinglesState puts them all back.
#pragma once
#include <cstdint>
#include <string>

#include "platform/os/sqlite_db.h"
#include "waveview/editor_state.h"

namespace jingles {

// MaxJingles: the most jingles the table holds; Add refuses more.
inline constexpr int64_t MaxJingles = 255;

// The state both editors keep (RecordCount, NewRecordMode,
// ListReady, LastListRow, the form's jingle id, the program folder and the
// connection to data/jingles.sqlite); the jingles editor keeps nothing more.
using JinglesState = EditorState;

extern JinglesState Jingles;

// The members under the names the editor's routines use.
inline int64_t& RecordCount = Jingles.RecordCount;
inline bool& NewRecordMode = Jingles.NewRecordMode;
inline bool& ListReady = Jingles.ListReady;
inline int64_t& LastListRow = Jingles.LastListRow;
inline std::string& FormJingleId = Jingles.FormRecordId;
inline std::string& JinglesProgramFolder = Jingles.ProgramFolder;

// JinglesDb: the editor's connection (EditorState::Connection).
inline os::SqliteDb& JinglesDb() { return Jingles.Connection(); }

// ResetJinglesState: every member to its start-up value, the connection
// closed.
void ResetJinglesState();

}  // namespace jingles
