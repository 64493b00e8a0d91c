// The transition engine: the position callbacks that overlap two songs beat
// for beat: their arming and removal, the mix point, the beat steps and the
// slot numbers of SyncSlots.
//
// Every callback runs at mix time on the thread that mixes (the output thread
// of a playing mixer, or the thread pulling a decoding mixer), before the
// first output frame that consumes its stream position, and holds EngineMutex
// for its whole run.
#pragma once
#include <cstdint>

#include "platform/audio/audio_api.h"
#include "player/songs/song_record.h"

// ArmSongSyncs: arms the skip, the mix point, the first beat step and the
// pre-roll of the current song and gives the next deck's stream its gain
// control. Any thread.
void ArmSongSyncs();
// RemoveAllSyncs: removes every stored callback from both decks' streams.
// Any thread.
void RemoveAllSyncs();

// SyncSlots indexes. A slot is overwritten when re-armed and never cleared.
enum SyncSlot : int {
  kSlotBeatStep = 0,      // the re-armed beat step
  kSlotPreroll = 1,
  kSlotFirstBeatStep = 2,
  kSlotBreakMute = 4,
  kSlotSongEnd = 6,
  kSlotMixPoint = 12,
  kSlotJingleStart = 14,
  kSlotBeatFilterEnd = 16,
  kSlotSkip = 18,
};

// Sync type of every callback: at mix time, at a byte position.
inline constexpr DWORD kPositionSyncType = BASS_SYNC_MIXTIME | BASS_SYNC_POS;
// Flags of a stream plugged by the engine: no fade-in, freed when unplugged.
inline constexpr DWORD kPluggedSourceFlags = BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE;
// The current song leaves the mix this long before its break end (plus continue time).
inline constexpr double kSongEndLead = 0.025;

// OnMixPointSync: the current song reaches its break begin. Starts the
// incoming song at its intro begin and lays out the rest of the transition.
void OnMixPointSync(HSYNC handle, DWORD channel, DWORD data, void* user);

// OnBeatTempoSync: user value = the base rate (Hz). Sets the incoming song's
// rate from the beat intervals of step BeatStep and arms the next step, 30
// steps after the first.
void OnBeatTempoSync(HSYNC handle, DWORD channel, DWORD data, void* user);

// SongBytes: `seconds` of `stream`'s song as a byte position (whole frames at
// the stream's own rate); a time before the file start gives 0.
QWORD SongBytes(uint32_t stream, double seconds);

// PrerollTime: the time of the current song at which a pre-roll of `prefix`
// seconds starts. Counted in played time: when the current song jumps a skip
// range that lies between that time and its break begin, the pre-roll starts
// the skip length earlier, so the incoming song reaches its intro begin when
// the current song reaches its break begin. `skipArmed` says whether the
// current song's skip is armed.
double PrerollTime(const SongRecord& current, double prefix, bool skipArmed);
