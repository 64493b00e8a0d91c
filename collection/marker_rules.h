// Where a marker may be placed, and whether the marker set is complete and
// consistent. Stateless; GUI thread only.
#pragma once
#include <string>

#include "collection/marker_kinds.h"

namespace collection {

// PositionRuleHolds: whether the kind may be placed at `pos` seconds given
// the markers already set: in order with its partners, inside its section,
// a beat after the beats already there, the skip range between the intro
// end and the break begin. It never tests whether the kind itself is set.
bool PositionRuleHolds(MarkerKind kind, double pos);

// RefreshMarkerControls: the marker Add and Delete buttons for the kind the
// combo shows at the cursor (Add for an unset marker where its rule holds,
// Delete for a set one; a beat kind offers Add below 32 beats and Delete
// with any), and "Test transitions" enabled exactly while ValidateMarkers
// finds nothing. A combo text naming no kind leaves both marker buttons;
// while no file is shown in the view both are disabled.
void RefreshMarkerControls();

// ValidateMarkers: the error lines of the marker set, each "- " + text + CR,
// in a fixed order: the four section markers required, loops and the skip
// range in pairs, and, only when nothing else is wrong, the break after the
// intro. "" when the set is valid.
std::string ValidateMarkers();

}  // namespace collection
