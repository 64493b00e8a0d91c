/*
 * Holds the editor's single CollectionState and resets it by assigning a fresh record.
 */
#include "collection/collection_state.h"

namespace collection {

CollectionState Collection;

void ResetCollectionState() { Collection = CollectionState{}; }

}  // namespace collection
