// The song end: the hand-over of the mix from the current deck to the next.
#pragma once
#include "platform/audio/audio_api.h"

// OnSongEndSync: user value = the beat filter's effect handle, or 0. The
// current song reaches its break end plus continue time less 25 ms: unless a
// break loop still has repeats to play, the incoming song takes over at its
// own tempo, the decks swap, PlaylistPos advances, and the loading of the
// following song with the arming of its transition is posted to the deck
// preparation (deck_preparation.h; done at once for a decoding mixer), which
// also releases NewSongFlag and BusyFlag. When the incoming song has already
// played to its end, a playing mixer's song end waits for that preparation,
// which starts the song after it (StartFollowingSongAtOnce). Mix time,
// EngineMutex held for its run (but not while it waits); touches no database
// and no file on a playing mixer.
void OnSongEndSync(HSYNC handle, DWORD channel, DWORD data, void* user);

// StartFollowingSongAtOnce: the hand-over without a transition, for a current
// song that has played to its end before its mix point: the next deck's song
// becomes the current song at its intro end, at the rate the song end would
// give it, and goes into the mixer; the next deck is then empty. Called by
// the deck preparation once it has loaded the next deck. Takes EngineMutex
// only for short steps and calls the audio engine outside them (inside a
// callback the lock simply stays held).
void StartFollowingSongAtOnce();
