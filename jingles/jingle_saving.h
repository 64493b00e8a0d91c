// Saving the jingle form into the jingles table: as a new row while the form
// holds a new jingle, else over the shown row.
#pragma once
#include <string>

namespace jingles {

// SaveJingle: the editor's save role. Turns the Continue value's ':' into
// '.', refuses an empty File field with the "Warning" box, and otherwise
// stores the root-relative file and the continue point (INSERT, or UPDATE of
// the jingle the form holds, FormJingleId, never of another row) and
// updates the list. Returns the error lines shown in the box, or "" when
// the form passed, also when the statement then failed (its own "Error" box
// says so; the list, the count and the mode stay as they were). Values reach
// the statement bound, texts in their stored (escaped) form, the id as an
// integer; an UPDATE that changes no row counts as failed.
std::string SaveJingle();

}  // namespace jingles
