// The broadcast start of a new mix. Broadcasting is not built yet, so a mix
// with "Broadcast" on simply plays without a stream.
#include "player/new_mix.h"

void StartBroadcastForNewMix() {}
