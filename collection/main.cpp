// OrvelloCollection: the editor in which songs, their tags and their markers
// are entered into the song collection.
#include "collection/collection_startup.h"

int main() { return collection::CollectionMain(); }
