// Bodies for the routines of transition_hooks.h whose parts are not built yet.
// Each does nothing, which leaves the mix prepared and playable from its first
// song without status display.
#include "player/transition_hooks.h"

void UpdatePlayerStatus() {}
