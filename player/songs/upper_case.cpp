// Locale-independent upper- and lower-casing of UTF-8 texts.
#include "player/songs/upper_case.h"

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace {

// A C.UTF-8 locale object of our own, created once; towupper_l reads it
// without touching the process locale, so threads need no lock.
locale_t Utf8Locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (l == static_cast<locale_t>(nullptr)) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
size_t Decode(std::string_view s, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void Encode(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// MapCase: every character of the UTF-8 text through `mapAscii` (ASCII) or
// `mapWide` (the rest, by the C.UTF-8 case tables); invalid bytes pass unchanged.
template <typename Ascii, typename Wide>
std::string MapCase(std::string_view utf8, Ascii mapAscii, Wide mapWide) {
  std::string out;
  out.reserve(utf8.size());
  const locale_t loc = Utf8Locale();
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    size_t len = Decode(utf8, i, cp);
    if (len == 0) {
      out += utf8[i++];
      continue;
    }
    if (cp < 0x80) {
      out += static_cast<char>(mapAscii(static_cast<char>(cp)));
    } else {
      Encode(static_cast<char32_t>(mapWide(static_cast<wint_t>(cp), loc)), out);
    }
    i += len;
  }
  return out;
}

}  // namespace

std::string UpperCaseText(std::string_view utf8) {
  return MapCase(
      utf8, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; },
      [](wint_t c, locale_t loc) { return towupper_l(c, loc); });
}

std::string LowerCaseText(std::string_view utf8) {
  return MapCase(
      utf8, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; },
      [](wint_t c, locale_t loc) { return towlower_l(c, loc); });
}
