// The deck preparation: the part of the hand-over that touches the database
// and the disk (selecting the following song, reading its row, opening and
// pre-scanning its file, reading and opening the row's jingle) runs here, off
// the mixing thread, so a song end never waits for a query or a slow file.
//
// The song end posts the preparation and returns. A playing mixer has it run
// on the preparation thread, which arms the new current song's transition as
// soon as the next deck is loaded (the song end has armed its skip already),
// and then makes the row's jingle ready. A guard at that song's mix point
// waits for a preparation that is still loading then, but no longer than
// kMixPointWait, which the output buffer covers. When it is still loading
// after that (only a database locked for seconds is that slow), the song
// plays on without a transition, and at its song end (break end plus
// continue time) the next song comes in at its intro end, without an
// overlap; when the next deck is ready only later still, it comes in as soon
// as it is. A decoding mixer (render, tests) pulls as fast as it can, so it
// prepares at once on the pulling thread, which may wait: its output stays
// identical to playback.
//
// Until the preparation has finished, the song end is not over: BusyFlag
// stays set and NewSongFlag is set only then, so the status tick never
// publishes the new song from a next deck that is still being loaded. Every
// path of the GUI thread that takes the decks out, rebuilds the playlist or
// rereads the settings waits for the preparation first.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

#include "player/mix/deck_preparation_state.h"  // kMixPointWait

// SetMixPointWait: the guard's longest wait from now on (kMixPointWait until
// changed). A test that compares playback with a render lengthens it: on a
// machine loaded far beyond what a player meets, the background preparation
// can fall behind the buffer, and playback then rightly leaves a transition
// out that the render keeps.
void SetMixPointWait(std::chrono::milliseconds wait);

// PrepareFollowingDeck: the preparation itself: SelectNextSong(0) and, when
// the next deck then holds a song, ArmSongSyncs and the row's jingle made
// ready (PrepareRowJingle). When the current song can no longer have its
// transition (it has played to its end, or past its mix point before the
// next deck was ready), the following song comes in without one
// (StartFollowingSongAtOnce), at once or at the song end as above, and the
// preparation goes on for the song after it. Any thread that is not the
// mixing thread of a playing mixer; also called inline by the song end of a
// decoding mixer (with EngineMutex held there).
void PrepareFollowingDeck();

// PostDeckPreparation: called at the end of a hand-over by a callback, with
// EngineMutex held, after the decks were swapped and MixingFlag was cleared,
// with BusyFlag set. With a decoding mixer runs PrepareFollowingDeck at once;
// otherwise hands it to the preparation thread (started on first use) and
// arms the guard at the current song's break begin. Unless
// `currentPlayedOut`: the current song is already past its song end (a long
// break loop of the song before carried it there), so the song after it
// comes in as soon as it is loaded; and a current song already past its
// break begin, whose mix point never comes, plays on without a transition to
// its song end, where the next song comes in (at once when loaded later).
// Render and playback take the same course. Either way NewSongFlag is set
// and BusyFlag cleared (unless the mix stands paused) once the next deck is
// ready.
void PostDeckPreparation(bool currentPlayedOut);

// MarkMixPaused: the Pause button's share of BusyFlag. Paused: set. Playing:
// cleared, unless a preparation is still in hand, whose end clears it.
void MarkMixPaused(bool paused);

// RetireMixer: stops `mixer` for good (a new mix or a render takes its
// place). A song that the preparation starts without a transition starts a
// playing mixer again when it had run dry meanwhile (the song that played on
// came to its end first), but never a retired or paused one.
void RetireMixer(uint32_t mixer);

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
// had armed it, so the mixing thread waited there (at most kMixPointWait).
// MissedMixPoints: how often it then gave up, and the song played on
// without a transition (tests, diagnostics).
uint64_t LateMixPoints();
uint64_t MissedMixPoints();

// SetDeckPreparationHold: `hold` runs on the preparation thread before each
// posted preparation does its work; tests hold a preparation back with it so
// that the window in which other threads meet one under way is wide. An
// empty function removes it. Only while no preparation is posted.
void SetDeckPreparationHold(std::function<void()> hold);
