// The record list's actions: changing the selected row, a new record,
// deleting, sorting, searching, and choosing the sleeve picture. Each asks
// before it drops unsaved changes of the form (Delete asks nothing).
// GUI thread only; handlers take the control event's type.
#pragma once

namespace collection {

// After every action here the list shows the form's record selected, and
// LastListRow is its row (-1 without one; SelectFormRecordRow).

// OnRecordListChange: a selection change by the user loads that row's record
// (after the unsaved question; a No keeps the form and its row selected); a
// change to the form's own row (LastListRow) does nothing.
void OnRecordListChange(int eventType);
// NewRecord: an empty form in new-record mode with no row selected; the
// view's file is dropped and a preview stops.
void NewRecord(int eventType = 0);
// DeleteRecord: deletes the record the form holds (nothing for a new record
// or one already deleted); the list, the count and the form change only when
// the DELETE succeeded (else an "Error" box). The form keeps the deleted
// record's values with no row selected; deleting the last record leaves an
// empty new record, saved as it is.
void DeleteRecord(int eventType = 0);
// SortRecordList: refills the list ordered by the column of the Order
// combo's selected entry and shows the record now at the selected row.
void SortRecordList(int eventType = 0);
// FindRecord: selects and shows the next row, after the selected one and
// wrapping once, with a cell containing the search text (case-insensitive).
void FindRecord(int eventType = 0);
// ChooseSleeve: a picture under the sleeves root becomes the record's sleeve.
void ChooseSleeve(int eventType = 0);

}  // namespace collection
