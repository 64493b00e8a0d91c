// A stream over a decoder that is already open: the registration that file
// and memory streams share, also open to white-box tests that put a decoder
// of their own behind a stream.
#pragma once

#include <memory>

#include "platform/audio/audio_api.h"
#include "platform/audio/decoder.h"

namespace audio_engine {

// StreamCreateDecoder: a stream of `decoder` with the flags of
// BASS_StreamCreateFile; 0 with the error code set when the flags are not
// allowed, the engine is not initialised or the handles are spent.
HSTREAM StreamCreateDecoder(std::unique_ptr<Decoder> decoder, DWORD flags);

}  // namespace audio_engine
