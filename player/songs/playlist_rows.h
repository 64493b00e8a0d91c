// A playlist row: appending a song's row to the working table, the texts of
// its columns and the rate of a row after another.
#pragma once
#include <cstdint>
#include <string>

#include "player/songs/song_record.h"

// FormatMinSec: `seconds` rounded to whole seconds (a half to the even
// neighbour) as "mm:ss", the minutes within the hour (3725 gives "02:05");
// a negative or non-finite value gives "00:00".
std::string FormatMinSec(double seconds);

// FormatStartTime: whole seconds as days (plain integer) followed directly by
// "hh:mm:ss" (205 gives "000:03:25"); negative values count as 0.
std::string FormatStartTime(int64_t seconds);

// FormatBpmColumn: `bpm` with two decimals, padded on the left with "0" to six
// characters (95.5 gives "095.50").
std::string FormatBpmColumn(double bpm);

// FormatPitchText: "+" when songBpm <= mixBpm, else " -", then
// |(mixBpm / songBpm - 1) x 100| with two decimals and "," between thousands,
// then "%" (mix 124, song 126 gives " -1.59%").
std::string FormatPitchText(double mixBpm, float songBpm);

// AppendSongRow: appends `song` as the next playlist row (both lists show it):
// its id into PlaylistIds, its 21 texts with the start time NextRowStart, and
// advances NextRowStart by the row's play time. The skip length follows
// `Shorten` (0 always, 1 by a random draw, 2 never). False, appending nothing,
// when the playlist already holds its 999 rows. Takes EngineMutex.
bool AppendSongRow(const SongRecord& song);

// PlaylistRateStep: the rate of a row after one at `rate`: rate x newIntro /
// previousBreak rounded to the nearest integer (a half to the even
// neighbour); `rate` itself when either length is not above 0 or the result
// is not a usable positive rate.
int64_t PlaylistRateStep(int64_t rate, double newIntro, double previousBreak);
