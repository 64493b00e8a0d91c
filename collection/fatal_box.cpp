/*
 * Ends start-up with an error box titled kFatalBoxTitle.
 */
#include "collection/fatal_box.h"

#include "common/ui_fatal_box.h"

namespace collection {

void EndWithFatalBox(std::string_view text) { ::EndWithFatalBox(kFatalBoxTitle, text); }

}  // namespace collection
