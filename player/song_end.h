// The song end: the hand-over of the mix from the current deck to the next.
#pragma once
#include "platform/audio/audio_api.h"

// OnSongEndSync: user value = the beat filter's effect handle, or 0. The
// current song reaches its break end plus continue time less 25 ms: unless a
// break loop still has repeats to play, the incoming song takes over at its
// own tempo, the decks swap, PlaylistPos advances, the following song is
// loaded and its transition armed. Mix time, EngineMutex held for its run.
void OnSongEndSync(HSYNC handle, DWORD channel, DWORD data, void* user);
