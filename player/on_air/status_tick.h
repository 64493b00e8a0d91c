// The status tick: every 500 ms on the GUI thread, UpdatePlayerStatus brings
// the window, the published texts and the broadcast up to date with the mix.
// Its arithmetic is apart from the window, so each rule can be checked on its
// own.
#pragma once
#include <cstdint>

#include "player/on_air/transition_tick.h"
#include "player/songs/song_record.h"

// UpdatePlayerStatus: one status tick. GUI thread.
void UpdatePlayerStatus();

// The tick's own state, TransitionTick, is a part of the player's state
// record (player_state.h).

// BreakLoopSeconds: the time the current song's break loop adds, its length
// times its repeats; 0 without a break loop.
double BreakLoopSeconds(const SongRecord& current);

// TransitionLength: from the pre-roll or mix point to the song end, in the
// current song's own seconds: loop time + break end + continue - (break
// begin - the next song's intro prefix).
double TransitionLength(const SongRecord& current, const SongRecord& next);

// AdvanceTransitionTick: one transition tick at whole-second position
// `position` and clock `nowMillis`: the counted seconds advance by one when
// the position moved since the last tick and at least 1000 ms have passed
// since the first tick of the transition.
void AdvanceTransitionTick(TransitionTickState& state, double position, int64_t nowMillis);

// TransitionRemaining: the countdown's seconds, never below 0.
double TransitionRemaining(double length, int64_t countedSeconds);

// DisplayedPosition: the whole-second position as the slider shows it: the
// skip length taken out once the position is beyond the skip begin.
double DisplayedPosition(double position, int64_t skipLength, double skipBegin);

// SliderMaximum: the pre-roll point less the skip length less 1 s while a
// row follows, else the song's length less the skip length; rounded.
int64_t SliderMaximum(const SongRecord& current, const SongRecord& next, bool lastRow, double songLength,
                      int64_t skipLength);

// SliderMinimum: the intro end rounded for every song but the first row's.
int64_t SliderMinimum(const SongRecord& current, int64_t playlistPos);
