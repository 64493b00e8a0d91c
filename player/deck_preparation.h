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
#pragma once
#include <cstdint>

// IsDecodingMixer: `mixer` is pulled by a thread of its own (render, tests)
// rather than played on the output device.
bool IsDecodingMixer(uint32_t mixer);

// PrepareFollowingDeck: the preparation itself: SelectNextSong(0) and, when
// the next deck then holds a song, ArmSongSyncs. Any thread that is not the
// mixing thread of a playing mixer; also called inline by the song end of a
// decoding mixer (with EngineMutex held there).
void PrepareFollowingDeck();

// PostDeckPreparation: called by the song end with EngineMutex held, after
// the decks were swapped. With a decoding mixer runs PrepareFollowingDeck at
// once; otherwise hands it to the preparation thread (started on first use)
// and arms the guard at the current song's break begin.
void PostDeckPreparation();

// WaitForDeckPreparation: returns once no preparation is posted or running.
// The GUI thread calls it before it reloads the decks itself (playlist jump,
// new mix, closing). Never with EngineMutex held.
void WaitForDeckPreparation();

// StopDeckPreparation: waits for the work in hand and ends the thread. The
// next post starts it again.
void StopDeckPreparation();

// LateMixPoints: how often a mix point was reached before its preparation
// had finished, so the mixing thread waited there (tests, diagnostics).
uint64_t LateMixPoints();
