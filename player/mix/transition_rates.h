// The numbers of beat matching: fields of a 32-beat grid, the rate of one
// beat step, and the range every playback rate given to a stream keeps.
#pragma once
#include <cstdint>
#include <string_view>

#include "player/songs/song_record.h"

// A playback rate outside [kMinPlaybackRate, kMaxPlaybackRate] (half to
// double speed) would come only from a broken grid or a runaway chain of row
// rates; no beat-matched mix plays there.
inline constexpr int64_t kMinPlaybackRate = 22050;
inline constexpr int64_t kMaxPlaybackRate = 88200;

// SaneRate: `rate` clamped into the range above; a rate of 0 or less (an
// empty row text) gives kAudioPlaybackRate, at which a song plays at its own
// speed.
int64_t SaneRate(int64_t rate);

// GridField: field `n` (counted from 1) of a grid whose fields are separated
// by line feeds, read as a decimal number; 0 when the field is missing.
double GridField(std::string_view grid, int64_t n);

// EvenBreakInterval: the beat interval of `song`'s break when its beats are
// evenly spaced: the break's markers span 32 beats, its loop counted as
// often as it repeats; failing that the grid's span over 31 intervals; 0
// when neither is positive.
double EvenBreakInterval(const SongRecord& song);

// BeatStepRate: the rate at which the incoming song's beat lasts as long as
// the current song's beat at `baseRate`: nextInterval / currentInterval x
// baseRate, rounded to the nearest integer (a half to the even neighbour) and
// kept in the sane range. 0 when either interval is 0 or less (no usable
// rate: the caller leaves the rate unchanged).
int64_t BeatStepRate(double currentInterval, double nextInterval, int64_t baseRate);
