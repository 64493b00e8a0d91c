// Transition state of this engine beyond the shared values of player_state.h:
// which streams the engine itself has plugged into the mixer, so that the mix
// point and the jingle start plug a stream exactly once, and which stream's
// mix point has run and skip is armed, so that each happens once. Guarded by
// EngineMutex, like the rest of the transition state.
#pragma once
#include <cstdint>

// PrerolledStream: the deck stream that the pre-roll plugged into the mixer
// ahead of its mix point; 0 when none. Stream handles are never reused, so a
// stream loaded later never compares equal to an old value.
extern uint32_t& PrerolledStream;  // Player.transition (player_state.h)

// PluggedJingle: the jingle stream that the jingle start plugged; 0 when the
// current JingleStream has not been plugged yet.
extern uint32_t& PluggedJingle;  // Player.transition (player_state.h)

// PlayedOnStream: the outgoing song's stream that a song end left playing
// because the incoming song had already played to its end: it plays on
// until the song after that one comes in (song_end.h); 0 when none.
extern uint32_t& PlayedOnStream;  // Player.transition (player_state.h)

// MixedOutStream: the current song's stream whose mix point has run: a break
// loop that begins at the break begin brings the song back onto the mix
// point's position, and its transition is laid out once. 0 when none.
extern uint32_t& MixedOutStream;  // Player.transition (player_state.h)

// SkipArmedStream: the stream whose skip callback is armed (ArmSongSkip,
// transition_callbacks.h); 0 when none, or once RemoveAllSyncs has removed it.
extern uint32_t& SkipArmedStream;  // Player.transition (player_state.h)

// ResetTransitionState: all these values to 0. Tests and a new mix.
void ResetTransitionState();

// SyncUserValue / SyncUserNumber: the 64-bit number a position callback
// carries in its user pointer, and back.
inline void* SyncUserValue(uint64_t value) { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }
inline uint64_t SyncUserNumber(void* user) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(user)); }
