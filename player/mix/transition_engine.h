// The transition engine: the position callbacks that overlap two songs beat
// for beat: their arming and removal, the mix point and the beat steps. The
// slots that keep them and what every callback shares are in position_syncs.h.
//
// Every callback runs at mix time on the thread that mixes (the output thread
// of a playing mixer, or the thread pulling a decoding mixer), before the
// first output frame that consumes its stream position, and holds EngineMutex
// for its whole run.
#pragma once
#include <cstdint>

#include "platform/audio/audio_api.h"
#include "player/mix/position_syncs.h"
#include "player/songs/song_record.h"

// ArmSongSyncs: arms the skip, the mix point, the first beat step and the
// pre-roll of the current song and gives the next deck's stream its gain
// control. Any thread.
void ArmSongSyncs();
// RemoveAllSyncs: removes every stored callback from both decks' streams;
// with kKeep, all but the current song's skip, which stays armed. Any thread.
enum class SkipSync { kRemove, kKeep };
void RemoveAllSyncs(SkipSync skip = SkipSync::kRemove);

// OnMixPointSync: the current song reaches its break begin. Starts the
// incoming song at its intro begin and lays out the rest of the transition.
void OnMixPointSync(HSYNC handle, DWORD channel, DWORD data, void* user);

// OnBeatTempoSync: user value = the base rate (Hz). Sets the incoming song's
// rate from the beat intervals of step BeatStep and arms the next step, 30
// steps after the first.
void OnBeatTempoSync(HSYNC handle, DWORD channel, DWORD data, void* user);

// PrerollTime: the time of the current song at which a pre-roll of `prefix`
// seconds starts. Counted in played time: when the current song jumps a skip
// range that lies between that time and its break begin, the pre-roll starts
// the skip length earlier, so the incoming song reaches its intro begin when
// the current song reaches its break begin. `skipArmed` says whether the
// current song's skip is armed.
double PrerollTime(const SongRecord& current, double prefix, bool skipArmed);
