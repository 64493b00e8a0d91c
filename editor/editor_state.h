// The program state both editors keep, each in its own instance with the same
// meanings: the part that CollectionState (collection/collection_state.h) and
// JinglesState (jingles/jingles_state.h) share. Owner: the editor's GUI
// thread, which runs the whole editor.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "editor/kept_form_path.h"
#include "platform/os/sqlite_db.h"

struct EditorState {
  // RecordCount: rows of the record list.
  int64_t RecordCount = 0;
  // NewRecordMode: on while the form holds no stored record (at start, after
  // Add, after the last record was deleted); the save inserts while it is on
  // and updates otherwise.
  bool NewRecordMode = true;
  // ListReady: off until the list is filled at start-up; list events are
  // ignored while it is off.
  bool ListReady = false;
  // LastListRow: the list row of the record the form holds (-1 while it holds
  // none); a list change to it does nothing. The editor's routine that
  // selects the form's row keeps it.
  int64_t LastListRow = 0;
  // FormRecordId: the id text of the stored record the form holds: set when
  // the record is shown and by a successful INSERT, emptied when that record
  // is deleted; meaningless while NewRecordMode is on. Save (UPDATE), Delete
  // (and the collection editor's Test transitions) act on this record alone,
  // never on the selected row's.
  std::string FormRecordId;
  // ProgramFolder: the program folder the editor started in, in the system's
  // form ending with '\'.
  std::string ProgramFolder;

  // Connection: the editor's one connection to its database, open from
  // start-up to the close sequence; every statement of the editor runs on it.
  // GUI thread only (asserted): the engine's threads, where the preview's
  // skip callback runs, never reach the database.
  os::SqliteDb& Connection();

 private:
  os::SqliteDb db_;
};

// EditorPiecesState: the state of the pieces of this folder that both editors use
// beside the waveform view, one instance per program (EditorPieces), owned by the
// GUI thread.
struct EditorPiecesState {
  // The path each path field of a form shows, by gadget (form_path.h).
  std::map<int, KeptFormPath> formPaths;
  // The editors' marker label font, loaded at the first drawing; 0 before.
  int markerLabelFont = 0;
};
extern EditorPiecesState EditorPieces;
