// The effects and volume levels of a transition: the gain control every
// stream of the mix receives, the beat filter laid on an incoming song, and
// the volumes of both songs while they overlap.
#pragma once
#include <cstdint>

#include "platform/audio/audio_api.h"

// Volume levels (1.0 = unchanged).
inline constexpr float kOverlapVolume = 0.9f;      // both songs while both beats overlap
inline constexpr float kIntroFadeStart = 0.3f;     // an intro fade-in starts here ...
inline constexpr float kIntroFadeEnd = 0.9f;       // ... and slides to here
inline constexpr float kBreakFadeEnd = 0.1f;       // a break fade-out ends here
inline constexpr float kBreakMuteVolume = 0.0f;    // a break mute
inline constexpr float kIncomingFullVolume = 1.0f; // the incoming song after the song end

// The beat filter: a 300 Hz high-pass on every channel, priority 0.
inline constexpr BASS_BFX_BQF kBeatFilterParams = {BASS_BFX_BQF_HIGHPASS, 300.0f, 0.0f, 0.0f, 0.7f, 0.0f,
                                                   BASS_BFX_CHANALL};
inline constexpr int kBeatFilterPriority = 0;

// The gain control, priority 1; fGain -1 keeps the current gain.
inline constexpr BASS_BFX_DAMP kDampParams = {0.44f, 0.03f, 0.01f, -1.0f, 0.035f, BASS_BFX_CHANALL};
inline constexpr int kDampPriority = 1;

// AddBeatFilter: lays the beat filter on `stream` and returns its effect
// handle (0 when the engine refused it).
uint32_t AddBeatFilter(uint32_t stream);

// ApplyDampEffect: with "Gain control" on, adds the gain control to `channel`;
// otherwise nothing. Any thread.
void ApplyDampEffect(uint32_t channel);
