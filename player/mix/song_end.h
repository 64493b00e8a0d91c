// The song end: the hand-over of the mix from the current deck to the next.
#pragma once
#include "platform/audio/audio_api.h"

// OnSongEndSync: user value = the beat filter's effect handle, or 0. The
// current song reaches its break end plus continue time less 25 ms: unless a
// break loop still has repeats to play, the incoming song takes over at its
// own tempo, the decks swap, PlaylistPos advances, the new current song's
// skip is armed (ArmSongSkip, here, so it is never late, and also for the
// last song), and the loading of the following song with the arming of its
// transition is posted to the deck preparation (deck_preparation.h; done at
// once for a decoding mixer), which also releases NewSongFlag and BusyFlag.
// When a long break loop has carried the incoming song past its own song end
// (or to its end), the outgoing song stays in the mixer (PlayedOnStream) and
// plays on until the preparation has loaded the song after it and starts
// that one (StartFollowingSongAtOnce): the mixing thread waits for nothing.
// Mix time, EngineMutex held for its run; touches no database and no file on
// a playing mixer.
void OnSongEndSync(HSYNC handle, DWORD channel, DWORD data, void* user);

// StartFollowingSongAtOnce: the hand-over without a transition: the next
// deck's song becomes the current song at its intro end, at the rate the
// song end would give it, with its skip armed, and goes into the mixer; the
// song that was current (one whose mix point passed before its next deck was
// ready, or one past its song end) and an outgoing song that played on
// (PlayedOnStream) leave it; the next deck is then empty. Called by the deck
// preparation once it has loaded the next deck, and by the song end of a
// song that missed its mix point. Takes EngineMutex only for short steps and
// calls the audio engine outside them (inside a callback the lock simply
// stays held); the new song is in the mixer before the old ones leave, so
// from another thread the hand-over never falls silent.
void StartFollowingSongAtOnce();

// PrepareFollowingSong: the end of a hand-over, EngineMutex held, BusyFlag
// set: after the last row nothing follows (NewSongFlag set, BusyFlag
// cleared), otherwise the deck preparation is posted through the song end's
// host (song_end_host.h); `currentPlayedOut` says the new current song is
// already past its own song end.
void PrepareFollowingSong(bool currentPlayedOut);
