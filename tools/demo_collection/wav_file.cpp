/*
 * Builds a whole WAV file in a string. The optional LIST INFO chunk is assembled first so its size
 * is known, then the header, fmt chunk, list and 16-bit samples are appended in that order.
 */
#include "tools/demo_collection/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace demo {

namespace {

// PutU32 / PutU16: little-endian integers, as RIFF stores them.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

// InfoItem: one INFO sub-chunk: the text with its terminating NUL, padded to
// an even size.
void PutInfoItem(std::string& out, const char* id, const std::string& text) {
  if (text.empty()) return;
  out.append(id, 4);
  // The stored size counts the NUL but not the pad byte; for example, "Rock" stores 5 and takes 6
  // bytes after the size.
  PutU32(out, static_cast<uint32_t>(text.size() + 1));
  out += text;
  out.push_back('\0');
  if ((text.size() + 1) % 2) out.push_back('\0');
}

}  // namespace

std::string EncodeWav16(const StereoBuffer& audio, const WavTags& tags) {
  std::string info;
  PutInfoItem(info, "IART", tags.artist);
  PutInfoItem(info, "INAM", tags.title);
  PutInfoItem(info, "ICRD", tags.year);
  PutInfoItem(info, "IGNR", tags.genre);
  std::string list;
  if (!info.empty()) {
    list = "LIST";
    PutU32(list, static_cast<uint32_t>(4 + info.size()));
    list += "INFO";
    list += info;
  }

  const uint32_t data_bytes = static_cast<uint32_t>(audio.samples.size() * 2);
  std::string out;
  out.reserve(44 + list.size() + data_bytes);
  out += "RIFF";
  // The RIFF size is 4 for "WAVE", 24 for the fmt chunk with its header, the list, and 8 for the
  // data header plus the samples.
  PutU32(out, static_cast<uint32_t>(4 + 24 + list.size() + 8 + data_bytes));
  out += "WAVE";
  out += "fmt ";
  PutU32(out, 16);
  PutU16(out, 1);  // PCM
  PutU16(out, 2);
  PutU32(out, 44100);
  PutU32(out, 44100 * 4);
  PutU16(out, 4);
  PutU16(out, 16);
  out += list;
  out += "data";
  PutU32(out, data_bytes);
  for (float s : audio.samples) {
    const float clipped = std::clamp(s, -1.0f, 1.0f);
    // Scaling by 32767 maps -1 and 1 to -32767 and 32767, and lrint rounds to the nearest step.
    const auto v = static_cast<int16_t>(std::lrint(clipped * 32767.0f));
    PutU16(out, static_cast<uint16_t>(v));
  }
  return out;
}

}  // namespace demo
