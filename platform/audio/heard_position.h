// Where a playing stream is heard: which mixer's device buffer its frames go to, and
// its position less what that buffer still holds, across the jumps (seeks, loops) that
// mix-time callbacks made in frames still waiting in that buffer.
#pragma once

#include <cstdint>

#include "platform/audio/channel.h"

namespace audio_engine {

// PlayingMixerOf: the mixer whose device buffer the stream's frames go to
// (its own when played, or the playing mixer it is or was a source of while
// its last frames are still buffered), or nullptr.
Mixer* PlayingMixerOf(const Stream& s);

// NoteRenderStart / NoteRenderEnd: called by a playing mixer (one with a device buffer)
// around each block it renders of source `s`, from its output frame `m.produced`: a
// position other than where the last block left the stream is a jump (a seek or a
// loop by a callback, or the first block), kept until the device has played up to it.
// Engine lock held.
void NoteRenderStart(Stream& s, const Mixer& m);
void NoteRenderEnd(Stream& s);

// NoteSeek: the stream is about to be moved to `frame`; on the mixing thread (a
// mix-time callback) while it plays through a device, the jump is kept from the output
// frame its mixer renders next. Engine lock held.
void NoteSeek(Stream& s, std::int64_t frame);

// ForgetRenderedPositions: the stream is plugged into a mixer afresh; what an earlier
// mixer rendered of it says nothing of the new one's buffer.
void ForgetRenderedPositions(Stream& s);

// HeardFrame: the source frame the device plays now (outside the mixing thread), or
// the stream's own position (on it, or when it does not play through a device).
std::int64_t HeardFrame(const Stream& s);

}  // namespace audio_engine
