// Whether a loaded row can play, and the values a row may hold beyond what the
// collection editor writes brought back into the editor's ranges. A song that
// fails a check is skipped by the loaders, never put into a deck.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/stored_song_limits.h"
#include "player/songs/song_record.h"

// Editor ranges that every loaded value keeps.
inline constexpr int32_t kMaxLoopRepeat = 31;
inline constexpr double kMinSongBpm = 1;
inline constexpr double kMaxSongBpm = 1000;

// The stored texts of a row that the record keeps only as numbers: a section
// marker that is not set reads 0 there, so the check needs the text.
struct StoredSectionTexts {
  std::string introstart, introend, breakstart, breakend;
  std::string introbeatlist, breakbeatlist;
};

// ClampSongValues: the record's numbers kept in the editor's ranges before
// any arithmetic uses them: loop repeats 0-31, BPM 1-1000 (a value that is no
// number gives 1), offsets (prestart, mute, continue) at least 0, the
// prestart no earlier than the file start, the mute no longer than the break.
void ClampSongValues(SongRecord& song);

// MarkerProblem: why the markers of `song` cannot be mixed, or "" when they
// can: both sections set, neither ending before it begins, the intro ending
// before the break begins, every time at or after the file start, a loop
// (when both its ends are set) with its begin before its end and inside its
// section, a skip range (when both ends are set) with its begin before its
// end between intro end and break begin, at most 32 stored beats per
// section.
std::string MarkerProblem(const SongRecord& song, const StoredSectionTexts& texts);

// FileProblem: "" when `path` (a system path) is a regular file, else why not.
std::string FileProblem(std::string_view path);

// LengthProblem: with the stream's length in seconds (negative when the
// stream did not open): "" when the stream opened, every marker lies inside
// the file and the song end (break end plus continue time less the lead)
// comes after the mix point, else why not.
std::string LengthProblem(const SongRecord& song, double fileSeconds);

// ClampToFile: the continue time kept inside the file of `fileSeconds`.
void ClampToFile(SongRecord& song, double fileSeconds);
