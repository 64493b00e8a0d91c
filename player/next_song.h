// Choosing and loading the song that follows.
#pragma once
#include <cstdint>
#include <string>

// SelectNextSong: adding 1 (while the playlist is built): picks the song of
// the next row and appends it through LoadSongRecord's adding mode: by
// position in the id list of an ID-list mix (into the next deck), otherwise
// by a random query inside the BPM window, away from recent rows, under the
// combine rules and filters, relaxed as MixExplicit and StrictFormat allow
// (into the current deck; the running mix's candidate table answers these
// picks when it can, song_candidates.h). adding 0 (while the mix plays): loads the song of
// row PlaylistPos + 1 into the next deck with its stream; when no row follows,
// empties the next deck's path and returns false. True when a song loaded.
// An ID-list mix past its last field empties the next deck's path and gives
// false. Any thread; takes EngineMutex only for short steps.
bool SelectNextSong(uint8_t adding);

// RandomSelectionQueries: the query texts of the random adding mode for the
// current state, in the order they would run: the first query, then the
// retries the relaxation allows. Used by SelectNextSong; exposed so the exact
// texts can be checked.
struct SelectionQueries {
  std::string first;
  std::string retry1;  // empty when the relaxation allows no retry
  std::string retry2;  // empty when there is no second retry
};
SelectionQueries RandomSelectionQueries();
