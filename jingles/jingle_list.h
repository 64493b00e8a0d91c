// The jingle list and the form beside it: filling the list, showing the
// selected jingle, adding, deleting, and clearing the form. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace jingles {

// SelectedJingleId: the id text of the selected list row (its first cell up
// to any line break), or the list's first column title "ID" when no row is
// selected, which means no jingle.
std::string SelectedJingleId();

// AddJingleRow: appends the row of jingle `id` (its text as RecordIdText
// gives it) showing the file name of `file` without folder and extension.
void AddJingleRow(std::string_view id, std::string_view file);
// ShowRecordCount: the count label from RecordCount ("0 Records").
void ShowRecordCount();
// FillJingleList: every jingle of the table ordered by id into the list;
// RecordCount follows. A table that cannot be read lists nothing (false).
[[nodiscard]] bool FillJingleList();

// FormJingleRow: the list row of the stored jingle the form holds
// (FormJingleId); -1 for a new jingle, or one no longer listed.
int64_t FormJingleRow();
// SelectFormJingleRow: the list shows the form's jingle: its row (none
// without one) is selected and is LastListRow, so that a change to any
// other row loads that row. Every action that moves the form or the rows
// ends with it.
void SelectFormJingleRow();

// ClearJingleForm: the seven time labels "00:00.0000", the marker combo on
// "Continue", the Continue value and the File field empty, the view
// unloaded (a preview stopped, the placeholder drawn) and the marker
// controls refreshed.
void ClearJingleForm();
// OnJingleListChange: a change of the list by the user shows the newly
// selected jingle; ignored before the list is ready and for the form's own
// row (LastListRow).
void OnJingleListChange(int eventType);
// ShowJingle: loads the jingle of the selected row into the form and its
// file into the view; nothing with no row selected. The stored file is shown
// as the user chose it (the stored backslash sequences undone, the root
// joined in front), so saving again stores the same bytes; a set continue
// point shows as nine characters with '.' for ':'. A read that fails (locked
// or damaged database) shows an "Error" box, keeps the form and NewRecordMode
// as they were and returns false; every other outcome returns true. Either
// way it ends with SelectFormJingleRow.
bool ShowJingle();
// NewJingle: an empty form for a new jingle with no row selected, or the
// "Jingles limit reached" box while the list holds MaxJingles.
void NewJingle(int eventType = 0);
// DeleteJingle: deletes the jingle the form holds from the table, then from
// the list; nothing for a new jingle or one already deleted. A failed DELETE
// shows "Record could not be deleted" and changes nothing. The form keeps
// the deleted jingle's values with no row selected; deleting the last one
// leaves an empty new jingle with "Save" disabled.
void DeleteJingle(int eventType = 0);
// ChooseJingleFile: a new audio file for the form, checked (below the
// jingles root, 44100 Hz, stereo) and remembered under group "Jingles"; the
// continue point is cleared and the file loaded into the view.
void ChooseJingleFile(int eventType = 0);

}  // namespace jingles
