/*
 * Keeps stored song rows in bounds: long texts are cut at the start of a UTF-8 character, and beat
 * times are counted whether a list separates them with raw line breaks or escaped sequences.
 */
#include "common/stored_song_limits.h"

std::string CutSongText(std::string_view text) {
  if (text.size() <= kMaxSongTextBytes) return std::string(text);
  size_t cut = kMaxSongTextBytes;
  // Back to the first byte of a character (continuation bytes are 10xxxxxx).
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut));
}

int64_t StoredBeatCount(std::string_view list) {
  int64_t count = 0;
  bool inField = false;
  for (size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    bool separator = c == '\n' || c == '\r';
    // An escaped pair is one separator, so the escaped text 1\n2\n\n3 counts 3 beats.
    if (c == '\\' && i + 1 < list.size() && (list[i + 1] == 'n' || list[i + 1] == 'r')) {
      separator = true;
      ++i;
    }
    if (separator) {
      inField = false;
    } else if (!inField) {
      inField = true;
      ++count;
    }
  }
  return count;
}
