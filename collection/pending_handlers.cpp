// Bodies of the routines in pending_handlers.h until their parts are built.
#include "collection/pending_handlers.h"

#include "collection/collection_state.h"
#include "collection/record_saving.h"
#include "common/config_file.h"
#include "common/sql_text.h"

namespace collection {


void ChooseAudioFile(int) {}
void OnTestTransitionsButton(int) {}

}  // namespace collection
