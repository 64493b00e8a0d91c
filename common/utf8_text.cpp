/*
 * Copies text byte by byte, passing ASCII and every complete, well-formed sequence that is no
 * noncharacter through unchanged, and writes U+FFFD for each invalid lead byte, each cut-short
 * sequence and each noncharacter.
 */
#include "common/utf8_text.h"

#include <cstdint>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The mask test catches the last two code points of every plane, e.g. 0x1FFFE and 0x1FFFF.
bool IsNoncharacter(uint32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

}  // namespace

std::string WithValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // The length of the sequence and the range of its second byte (the
    // first byte alone rules out overlong forms, surrogates and code points
    // beyond U+10FFFF through that range).
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0Fu;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07u;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    size_t taken = 1;
    while (taken < length && i + taken < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + taken]);
      if (next < low || next > high) break;
      cp = (cp << 6) | (next & 0x3Fu);
      // Only the second byte's range depends on the lead; every later byte may be any continuation
      // byte.
      low = 0x80;
      high = 0xBF;
      ++taken;
    }
    // A complete sequence is still replaced when it names a noncharacter: EF BF BE (U+FFFE)
    // becomes EF BF BD.
    if (taken < length || IsNoncharacter(cp)) {
      out += kReplacement;
    } else {
      out.append(text.substr(i, length));
    }
    // Advancing by `taken` lets the byte that stopped a sequence start the next one: E2 82 41
    // gives one U+FFFD, then 'A'.
    i += taken;
  }
  return out;
}
