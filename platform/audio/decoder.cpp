#include "platform/audio/decoder.h"

#include <algorithm>
#include <cctype>

namespace audio_engine {

namespace {

// HasMpegName: the file name ends in .mp1, .mp2 or .mp3, in any letter case.
bool HasMpegName(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".mp3" || ext == ".mp2" || ext == ".mp1";
}

}  // namespace

std::unique_ptr<Decoder> OpenDecoder(const std::string& path, DecodeFormat format, LengthCount count) {
  if (HasMpegName(path)) return OpenMpg123Decoder(path, format, count);
  if (auto d = OpenVorbisDecoder(path)) return d;
  if (auto d = OpenSndfileDecoder(path)) return d;
  return OpenMpg123Decoder(path, format, count);
}

}  // namespace audio_engine
