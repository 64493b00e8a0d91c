// Rendering a mixer: its sources resampled, their effects and volumes, the
// mixer's effects, with every mix-time sync run at its exact frame.
#pragma once

#include <cstdint>

#include "platform/audio/channel.h"
#include "platform/audio/engine_state.h"

namespace audio_engine {

// RenderMixer: up to `frames` output frames of `m` into `out` (stereo float).
// Returns the frames produced: fewer only when the mixer has ended (a mixer
// with BASS_MIXER_END and no source left) or was freed meanwhile.
//
// Contract: the caller holds `m.pull_mutex` (so no other thread renders `m`)
// and the engine lock `lk`, which is released while callbacks run and while
// the sources decode (source_render.h), and held again on return. The block is split at every sync and source end, so the
// output does not depend on `frames` or on how a caller splits its pulls:
// whatever a callback changes applies from the frame at which it ran.
std::int64_t RenderMixer(Mixer& m, float* out, std::int64_t frames, EngineLock& lk);

// UnplugSource: takes `s` out of its mixer (engine lock held); with
// `allow_autofree` a stream plugged with BASS_STREAM_AUTOFREE is freed.
void UnplugSource(Stream& s, bool allow_autofree);

// ReleaseHeard: releases the ended sources of a playing mixer whose last
// frames the device has taken (engine lock held); `all` releases every one.
void ReleaseHeard(Mixer& m, bool all = false);

// ForgetEnding: takes a stream off its playing mixer's list of ended sources.
void ForgetEnding(Stream& s);

// FreeChannelLocked: frees a channel (engine lock held): it leaves the
// registry and its mixer, stops playing, and a mixer frees the sources that
// were plugged with BASS_STREAM_AUTOFREE. Objects stay alive while a thread
// still renders them; such a thread sees `freed` and stops.
void FreeChannelLocked(Channel& c);

}  // namespace audio_engine
