// Choosing and loading the song that follows.
#pragma once
#include <cstdint>
#include <set>
#include <string_view>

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

// LoadPickSkipping: loads the first row of `query` into `deck` in adding
// mode (LoadSong); a song that cannot play goes into `skipped` and the query
// runs again without it and without every song skipped before in this pick.
// Songs found unplayable by an earlier pick of the same mix are left out
// from the start, so a broken song costs one line and one query per mix,
// not one per playlist row. True when a song was added.
bool LoadPickSkipping(int deck, std::string_view query, std::set<int64_t>& skipped);
