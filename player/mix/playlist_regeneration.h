// Rebuilding an endless playlist once the mix has reached its reserved row.
#pragma once

// RegeneratePlaylist: the song of the reserved row, which keeps playing from
// its own stream in the current deck, becomes row 0 ("001") of a new
// playlist built on from it at the current rate; the next deck gets row 1's
// song and the transition callbacks are armed again. Clears RegenerateFlag,
// sets RegeneratedFlag. GUI thread; runs the database queries of a whole
// playlist.
void RegeneratePlaylist();
