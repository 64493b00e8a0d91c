// The song end: the hand-over of the mix from the current deck to the next.
#pragma once
#include "platform/audio/audio_api.h"

// OnSongEndSync: user value = the beat filter's effect handle, or 0. The
// current song reaches its break end plus continue time less 25 ms: unless a
// break loop still has repeats to play, the incoming song takes over at its
// own tempo, the decks swap, PlaylistPos advances, and the loading of the
// following song with the arming of its transition is posted to the deck
// preparation (deck_preparation.h; done at once for a decoding mixer), which
// also releases NewSongFlag and BusyFlag. Mix time, EngineMutex held for its
// run; touches no database and no file on a playing mixer.
void OnSongEndSync(HSYNC handle, DWORD channel, DWORD data, void* user);
