// Songs passed over by the selection because they cannot play: the line each
// one leaves on the standard error, and the ids a pick keeps away from.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

// ReportSkippedSong: writes "Skipped song <id>: <reason>" and a line feed to
// the standard error in one write. Any thread.
void ReportSkippedSong(int64_t id, std::string_view reason);

// WithoutSongs: `query` (a SELECT on the music table, with or without a
// WHERE, ending in " ORDER BY ..." or not) with " AND id <> <id>" for every id
// of `skipped` after its existing clauses (a " WHERE id <> ..." when it had
// none). The query unchanged when `skipped` is empty.
std::string WithoutSongs(std::string_view query, const std::set<int64_t>& skipped);

// NoteUnplayableSong: `id` is left out of the later picks of this mix, as a
// song LoadPickSkipping (next_song.h) passed over is. Any thread.
void NoteUnplayableSong(int64_t id);

// KnownUnplayableSongs: the songs the picks of this mix found unplayable.
// Any thread.
std::set<int64_t> KnownUnplayableSongs();

// ForgetUnplayableSongs: the next picks check every song again (a new mix;
// a file may have been mended meanwhile). Any thread.
void ForgetUnplayableSongs();
