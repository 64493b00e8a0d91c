// Laying a jingle over the current song's break end, in two steps: the
// preparation reads the jingle's row and opens its stream off the mixing
// thread, with the next deck (the jingle id stands in the row's Jingle
// column from the moment the playlist is built); the mix point only places
// the prepared stream.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "player/mix/jingle_row.h"

// NamesJingle: whether a row's Jingle column text names a jingle. A row
// without one holds a blank (empty, or blanks only): no jingle is looked up,
// prepared or placed for it.
bool NamesJingle(std::string_view jingleId);

// JinglesDatabasePath: the program folder's "data\jingles.sqlite".
std::string JinglesDatabasePath();

// SetJingleRowReader: replaces the jingles database lookup (tests); an empty
// reader restores it. Only while no jingle is prepared or placed.
void SetJingleRowReader(JingleRowReader reader);

// PrepareJingle: everything of laying jingle `jingleId` that touches the
// database or the disk: reads its row, opens its stream and works out the
// bytes from its continue point (or its end) to its start. The result is kept
// as the prepared jingle, tagged with the id; a jingle prepared before is
// freed. Nothing is done when the jingle prepared already is that one, its
// file open. Never on the mixing thread of a playing mixer, never with
// EngineMutex held (but inside a decoding mixer's callbacks).
void PrepareJingle(const std::string& jingleId);

// PrepareRowJingle: when jingles are on, PrepareJingle for the jingle of the
// current row (PlaylistPos), the one its mix point lays; a row without a
// jingle has a jingle made ready before freed. Called by the deck preparation
// once the row's transition is armed (in a render, inside the decoding
// mixer's callbacks).
void PrepareRowJingle();

// DropPreparedJingle: frees the prepared jingle, if any (new mix, playlist
// jump, render, closing). Never with EngineMutex held.
void DropPreparedJingle();

// PreparedJingleStream: the stream of the prepared jingle of `jingleId`; 0
// when none is prepared for that id or its file did not open (tests).
uint32_t PreparedJingleStream(const std::string& jingleId);

// PlaceJingle: at the mix point (EngineMutex held), takes the jingle prepared
// for `jingleId` into JingleStream and arms the jingle start (slot 14) on the
// current stream so that its continue point, or its end when it has none,
// meets the current song's break end in the current song's own time. No row,
// an empty file name or a failed database leaves everything as it was. A
// prepared jingle of another id is freed. When none was prepared for the id,
// a decoding mixer, pulled by a thread of its own that may wait, prepares it
// here; a playing mixer leaves the jingle out of this transition rather than
// wait for the database or the disk (counted by LateJinglePreparations).
void PlaceJingle(const std::string& jingleId);

// LateJinglePreparations: how often a playing mixer's mix point found no
// jingle prepared for its id and left it out.
uint64_t LateJinglePreparations();
