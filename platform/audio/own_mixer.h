// The internal mixer of a stream: it pulls a decoding stream for
// BASS_ChannelGetData at the stream's own rate, or plays a stream on the
// device at 44100 Hz. It is never visible as a handle.
#pragma once

#include <memory>

#include "platform/audio/channel.h"

namespace audio_engine {

// OwnMixer: the stream's internal mixer, created on first use (engine lock held).
std::shared_ptr<Mixer> OwnMixer(const std::shared_ptr<Stream>& s);

// PlugIntoOwnMixer: plugs the stream into its internal mixer when it is in
// no mixer (engine lock held); false when another mixer holds it.
bool PlugIntoOwnMixer(const std::shared_ptr<Stream>& s);

}  // namespace audio_engine
