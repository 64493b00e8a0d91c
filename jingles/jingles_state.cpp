/*
 * Defines the one jingles state record; a reset assigns a default-constructed record.
 */
#include "jingles/jingles_state.h"

namespace jingles {

JinglesState Jingles;

void ResetJinglesState() { Jingles = JinglesState{}; }

}  // namespace jingles
