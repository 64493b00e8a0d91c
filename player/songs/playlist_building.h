// Building the playlist: picking the songs of the rows after row 0 and
// filling those rows with their rates, pitch texts and jingles.
#pragma once
#include <cstdint>

// BuildPlaylist: expects row 0 in the table, PlaylistRowCount 1 and
// PlaylistIds[0] set; appends up to 998 rows (MaxSongs - 1 in a random mix
// with a maximum above 1) through SelectNextSong(1). A failed pick ends the
// building when stopOnFail is 1 and only costs that attempt otherwise. Then
// gives the last row its real length when the playlist is short of 999 rows,
// fixes row 0's rate, pitch and BPM texts when fixFirstRow is 1, and reloads
// row 0's song into the current deck. On return MixBpm is row 0's bpm and
// CurrentRate is `rate`. GUI thread.
void BuildPlaylist(int64_t rate, uint8_t fixFirstRow, uint8_t stopOnFail);
