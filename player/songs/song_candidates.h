// The songs a random mix can pick from, held in memory for the running mix so
// that a pick does not ask the database to order a whole BPM window by a
// random number.
//
// Once per mix (and again whenever the collection changed under the player)
// one query reads, for every song with a numeric bpm, its id, its bpm and the
// outcome of the static conditions: the four "intro sound = 0" combine rules
// and the mix's format filters, each evaluated by SQLite itself. A pick then
// finds the BPM window by binary search, applies the exclusions, the combine
// rules and the relaxation order in C++ and draws uniformly among the matches
// with the player's random source; only the chosen row is read from the
// database. The selection query texts (RandomSelectionQueries) remain the
// definition of which songs match; this table must agree with them id for id.
//
// Threads: picks run on the GUI thread (playlist building); the table has a
// lock of its own, held only while it is built or searched, never while a deck
// is loaded.
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// Song ids kept out of a pick in addition to the exclusions of the rules.
using SongIdSet = std::set<int64_t>;

// StartSongCandidates: a new random mix begins: the previous mix's table is
// dropped, and the next random pick builds a fresh one from the current
// filters. Called by StartNewMix.
void StartSongCandidates();

// ResetSongCandidates: drops the table; random picks run the selection
// queries until StartSongCandidates is called again. Part of the player's
// start-up state (ResetPlayerState).
void ResetSongCandidates();

// PickFromSongCandidates: the random adding mode of SelectNextSong answered
// from the table: the first pick and then the retries that MixExplicit and
// StrictFormat allow, each drawn uniformly among the songs its query would
// find, minus `extraExcluded` (kept out of every step as an " AND id <> N"
// would). The drawn song is loaded into deck `deck` (adding 1, stream 1); a
// step whose rules match no song leaves the deck as a query without a row
// leaves it (id 0, no path). Returns the result of the last step run, or
// nullopt when the table cannot answer this pick (no mix started, or a
// collection or state the table does not mirror exactly); the caller then
// runs the selection queries. Refreshes the table first when the database
// changed since it was built or the filters differ.
std::optional<bool> PickFromSongCandidates(int deck, const SongIdSet& extraExcluded);

// SongCandidateLists: for the current player state, the ids that the first
// query and each allowed retry would let through, in that order (one list per
// query RandomSelectionQueries gives), each list in ascending id order and
// without `extraExcluded`. nullopt when the table cannot answer. Refreshes the
// table as a pick does; draws nothing and loads nothing.
std::optional<std::vector<std::vector<int64_t>>> SongCandidateLists(const SongIdSet& extraExcluded);
