// Filling a deck from one row of the song database, and the 32-beat grids the
// transition engine steps through.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "player/songs/song_database.h"
#include "player/songs/song_record.h"

// LoadSongRecord: runs `query` (a complete SELECT of all music columns whose
// first row is the song) and fills deck `deck` (0 or 1) from its first row.
// `id` is always overwritten (0 without a row); a row with an empty file name
// changes only `id` and `path` (now empty); otherwise every read field is
// replaced. Returns true when the song loaded (LoadSong: kLoaded).
//  adding 0 (loading mode): also builds both beat grids and, when openStream
//    is 1, opens the song's decoding stream into `channel` (a stream that does
//    not open, or ends before the break end, makes the song one that cannot
//    play). A previous stream of the deck that is not plugged into a mixer is
//    freed; one that plays is left alone.
//  adding 1 (adding mode): appends the song to the playlist (AppendSongRow);
//    grids and `channel` are left as they were, openStream is ignored.
// Takes EngineMutex only for short copies; the query, the file test and the
// stream opening run outside it. Any thread.
bool LoadSongRecord(int deck, std::string_view query, uint8_t adding, uint8_t openStream);

// How a load ended: a song loaded; no song (no row); or a song that cannot
// play (a row without a file name, or song_check.h: not a regular file,
// markers that cannot be mixed, a stream that does not open or ends before
// the markers), skipped with its line on the standard error.
enum class LoadOutcome { kNoSong, kLoaded, kSkipped };
struct SongLoad {
  LoadOutcome outcome = LoadOutcome::kNoSong;
  int64_t id = 0;      // the row's id, 0 without a row
  std::string reason;  // why a skipped song cannot play
  bool queryFailed = false;  // no song because the query could not run (SongRow::failed)
};

// LoadSong: LoadSongRecord with the outcome told apart. A skipped song
// changes only the deck's `id` and, in loading mode, empties its `path` (and,
// when a stream was asked for, leaves `channel` 0, the earlier stream freed
// unless a mixer plays it); a stream opened for it is freed. Values beyond
// the editor's ranges are clamped (song_check.h) before anything uses them.
SongLoad LoadSong(int deck, std::string_view query, uint8_t adding, uint8_t openStream);

// LoadSongById, LoadSongRecordById: the same for the query SongQueryById(id)
// (song_database.h), whose statement the connection keeps compiled; the way
// every load of a known song goes.
SongLoad LoadSongById(int deck, int64_t id, uint8_t adding, uint8_t openStream);
bool LoadSongRecordById(int deck, int64_t id, uint8_t adding, uint8_t openStream);

// BuildBeatGrid: the 32-entry grid of one section of deck `deck`: entry k is
// field k of `beatList` read as a time, or begin + interval x (k - 1) when the
// list or that field is empty. The interval spans the section and, when the
// deck's loop of that section (intro loop when isIntro is 1, else break loop)
// has a begin, its repeats. CR, "\r" and "\n" separate the fields; a list whose
// first beat lies after `begin` gets `begin` put in front. Each entry is
// written as FormatNumber does, followed by "\n". Reads the deck's loop fields
// under EngineMutex.
std::string BuildBeatGrid(std::string_view beatList, double begin, double end, int deck, uint8_t isIntro);

// BuildBeatGridFor: BuildBeatGrid with the loop fields taken from `record`.
std::string BuildBeatGridFor(std::string_view beatList, double begin, double end, const SongRecord& record,
                             uint8_t isIntro);

// SongNameFromFileName: the artist text of a row without artist and title:
// the stored file name after its last '\' or '/', without its extension (the
// part from the last '.' on, when that '.' is not the last character and no
// blank follows it).
std::string SongNameFromFileName(std::string_view fileName);
