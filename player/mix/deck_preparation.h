// The deck preparation: the part of the hand-over that touches the database
// and the disk (selecting the following song, reading its row, opening and
// pre-scanning its file) runs here, off the mixing thread, so a song end
// never waits for a query or a slow file.
//
// The song end posts the preparation and returns. A playing mixer has it run
// on the preparation thread, which arms the new current song's transition as
// soon as the next deck is loaded; a guard at that song's mix point waits for
// a preparation that is still running then, so a late one delays only that
// point, never the song end. A decoding mixer (render, tests) pulls as fast
// as it can, so it prepares at once on the pulling thread: its output stays
// identical to playback.
//
// Until the preparation has finished, the song end is not over: BusyFlag
// stays set and NewSongFlag is set only then, so the status tick never
// publishes the new song from a next deck that is still being loaded. Every
// path of the GUI thread that takes the decks out, rebuilds the playlist or
// rereads the settings waits for the preparation first.
#pragma once
#include <cstdint>
#include <functional>

// PrepareFollowingDeck: the preparation itself: SelectNextSong(0) and, when
// the next deck then holds a song, ArmSongSyncs. When the current song has
// already played to its end (it ended inside the long break of the song
// before it), the following song starts at once instead
// (StartFollowingSongAtOnce) and the preparation goes on for the song after
// it. Any thread that is not the mixing thread of a playing mixer; also
// called inline by the song end of a decoding mixer (with EngineMutex held
// there).
void PrepareFollowingDeck();

// PostDeckPreparation: called by the song end with EngineMutex held, after
// the decks were swapped and MixingFlag was cleared, with BusyFlag set. With
// a decoding mixer runs PrepareFollowingDeck at once; otherwise hands it to
// the preparation thread (started on first use) and arms the guard at the
// current song's break begin. Either way NewSongFlag is set and BusyFlag
// cleared (unless the mix stands paused) once the next deck is ready.
void PostDeckPreparation();

// MarkMixPaused: the Pause button's share of BusyFlag. Paused: set. Playing:
// cleared, unless a preparation is still in hand, whose end clears it.
void MarkMixPaused(bool paused);

// WaitForDeckPreparation: returns once no preparation is posted or running.
// The GUI thread calls it before it reloads the decks itself (playlist jump,
// new mix, closing). Never with EngineMutex held.
void WaitForDeckPreparation();

// TakeDecksOutOfTheMix: for a path of the GUI thread that reloads the decks
// or rebuilds the mix (playlist jump, Apply, new mix, render): removes every
// stored callback and unplugs both decks' streams, so that no song end of the
// old mix can post again, waits for a preparation that one may have posted,
// then does the same again for what that preparation armed or started, and
// clears MixingFlag. The jingle is left to the caller. Never with EngineMutex
// held.
void TakeDecksOutOfTheMix();

// StopDeckPreparation: waits for the work in hand and ends the thread. The
// next post starts it again.
void StopDeckPreparation();

// LateMixPoints: how often a mix point was reached before its preparation
// had finished, so the mixing thread waited there (tests, diagnostics).
uint64_t LateMixPoints();

// SetDeckPreparationHold: `hold` runs on the preparation thread before each
// posted preparation does its work; tests hold a preparation back with it so
// that the window in which other threads meet one under way is wide. An
// empty function removes it. Only while no preparation is posted.
void SetDeckPreparationHold(std::function<void()> hold);
