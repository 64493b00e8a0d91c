// Decoders: a file turned into stereo 32-bit float frames at the file's own
// rate, with an exact length and sample-exact seeking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace audio_engine {

// What a decoder is opened for: its sample format, and whether its exact
// length is counted when it opens (for MPEG audio, a scan of the whole file).
enum class DecodeFormat { kFloat, kInt16 };
enum class LengthCount { kExact, kFromHeader };

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Read: up to `frames` stereo frames into `out` (2 floats each) from the
  // current position on; returns the number read, less only at the end.
  virtual std::int64_t Read(float* out, std::int64_t frames) = 0;
  // Read16: the same as 16-bit samples, for a decoder that makes them itself
  // (`int16` true): bit for bit FloatToInt16 of its float output. Read then
  // gives these 16-bit values as floats.
  virtual std::int64_t Read16(std::int16_t* out, std::int64_t frames) {
    (void)out;
    (void)frames;
    return 0;
  }
  // Seek: the next Read starts at `frame` (0 <= frame <= Length()).
  virtual bool Seek(std::int64_t frame) = 0;

  int rate = 0;               // frames per second
  int file_channels = 0;      // channels of the file (the decoded data is always stereo)
  int bits = 0;               // bits per sample of the file, 0 when not meaningful
  std::int64_t length = 0;    // exact length in frames
  bool int16 = false;         // decodes to 16 bits itself (Read16)
};

// OpenDecoder: a decoder for the native file `path`, or nullptr when the file
// does not open or is in no supported format. Ogg Vorbis goes through
// libvorbisfile; WAV, AIFF and FLAC through libsndfile; MPEG audio (by its .mp1/.mp2/.mp3 name, or any file
// libsndfile refuses) through libmpg123 with the encoder delay and padding
// removed. MPEG audio asked for kInt16 decodes to 16 bits itself; its length
// is counted over the whole file unless kFromHeader is asked, which takes it
// from the encoder's info frame (exact for a file that has one) or estimates
// it from the file's size. The other formats know their exact length anyway.
std::unique_ptr<Decoder> OpenDecoder(const std::string& path, DecodeFormat format = DecodeFormat::kFloat,
                                     LengthCount count = LengthCount::kExact);

std::unique_ptr<Decoder> OpenSndfileDecoder(const std::string& path);
// OpenMemoryDecoder: a decoder of a WAV, AIFF or FLAC file held in memory
// (`bytes` from `data`), which the caller keeps while the decoder lives.
std::unique_ptr<Decoder> OpenMemoryDecoder(const void* data, std::size_t bytes);
std::unique_ptr<Decoder> OpenVorbisDecoder(const std::string& path);
std::unique_ptr<Decoder> OpenMpg123Decoder(const std::string& path, DecodeFormat format, LengthCount count);

}  // namespace audio_engine
