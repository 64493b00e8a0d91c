// The record form: loading the selected record into it, clearing it, the
// snapshot that tells whether it holds unsaved changes, and the sleeve
// picture. GUI thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/record_text.h"

namespace collection {

// SelectedRecordId: the id text of the selected list row (its first cell up
// to any line break), or the list's first column title "ID" when no row is
// selected, which means no record.
std::string SelectedRecordId();

// FormRecordRow: the list row of the stored record the form holds
// (FormRecordId); -1 for a new record, or one no longer listed.
int64_t FormRecordRow();
// SelectFormRecordRow: the list shows the form's record: its row (none
// without one) is selected and is LastListRow, so that a change to any
// other row loads that row. Every action that moves the form or the rows
// ends with it.
void SelectFormRecordRow();

// RecordSnapshot: the form's texts and check box states concatenated in a
// fixed order; the BPM and the two loop repeat fields are not part of it.
std::string RecordSnapshot();
// FormIsUnsaved: RecordSnapshot() differs from SavedSnapshot.
bool FormIsUnsaved();
// AskUnsaved: the "Record data unsaved" Yes/No question with `text`; true
// for Yes.
bool AskUnsaved(std::string_view text);

// ShowRecord: loads the record of the selected list row into the form; with
// no row selected the form keeps what it shows. A record missing from the
// table shows empty values. Texts are shown as the user entered them (the
// stored backslash sequences undone), so saving again stores the same bytes.
// A read that fails (locked or damaged database) shows an "Error" box, keeps
// the form, its snapshot and NewRecordMode as they were and returns false;
// every other outcome returns true. Either way it ends with
// SelectFormRecordRow.
bool ShowRecord();
// ClearRecordForm: empties every field, label and check box of the form,
// shows the default sleeve and unloads the waveform view.
void ClearRecordForm();

// ShowSleevePicture: the picture file at the system path `path`, scaled to
// the sleeve size, in the sleeve control; the default sleeve when `path` is
// empty, missing or not a picture. The loaded picture is freed once shown.
void ShowSleevePicture(std::string_view path);

}  // namespace collection
