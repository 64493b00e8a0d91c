// 16-bit PCM WAV files in memory, with the song's tags in a RIFF INFO list so
// that a tag reader finds artist, title, year and genre.
#pragma once
#include <string>

#include "tools/demo_collection/stereo_buffer.h"

namespace demo {

struct WavTags {
  std::string artist;
  std::string title;
  std::string year;
  std::string genre;
};

// EncodeWav16: the bytes of a 44.1 kHz stereo 16-bit WAV file holding `audio`
// (samples clipped to [-1, 1] and rounded to the nearest step). Empty tags are
// left out; no tags at all gives no INFO list.
std::string EncodeWav16(const StereoBuffer& audio, const WavTags& tags);

}  // namespace demo
