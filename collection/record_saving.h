// Saving the record form into the music table: as a new row while the form
// holds a new record, else over the shown row.
#pragma once
#include <string>

namespace collection {

// SaveRecord: normalises the form's marker and text fields, validates it
// and, when it passes, stores it (INSERT, or UPDATE of the record the form
// holds, FormRecordId, never of another row) and updates the list.
// Returns the error lines shown in the "Warning" box, or "" when the form
// passed validation, also when the statement then failed (its own "Error"
// box says so, and the list, the snapshot and the mode stay as they were).
// Every value reaches the statement bound: texts in their stored (escaped)
// form, the id as an integer; an UPDATE that changes no row counts as failed.
std::string SaveRecord();

}  // namespace collection
