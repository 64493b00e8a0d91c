// What every position callback of the mix shares: the slots that keep them,
// their sync type, the song end's lead, a song's time as a byte position of
// its stream, the flags of a stream plugged into the mixer, and whether a
// mixer is a decoding one, whose callbacks then run on the thread that pulls
// it. The transition engine arms the callbacks; the callbacks, the jingle,
// the song end, the deck preparation and the song check use these without
// including the engine that arms them.
#pragma once
#include <cstdint>

#include "platform/audio/audio_api.h"
#include "player/songs/song_record.h"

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

// SongEndTime: the time of `song` at which its song end hands the mix over.
inline double SongEndTime(const SongRecord& song) { return song.breakend + song.breakcontinue - kSongEndLead; }

// SongBytes: `seconds` of `stream`'s song as a byte position (whole frames at
// the stream's own rate); a time before the file start gives 0.
QWORD SongBytes(uint32_t stream, double seconds);

// StreamPassed: `stream` has reached `seconds` of its song, or its end, or
// is gone (a stream that played to its end in a decoding mixer is freed at
// once, in a playing one once it has been heard). Asked by a callback, on the
// thread that mixes, it tells where the mix has taken the stream, which the
// device hears only a buffer later.
bool StreamPassed(uint32_t stream, double seconds);

// IsDecodingMixer: `mixer` is pulled by a thread of its own (render, tests)
// rather than played on the output device.
bool IsDecodingMixer(uint32_t mixer);
