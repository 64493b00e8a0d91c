/*
 * Splits text into lines at CR LF, LF or a lone CR, noting and optionally stripping a leading
 * UTF-8 byte-order mark; ReadTextLines splits a whole file's bytes the same way.
 */
#include "platform/os/text_lines.h"

#include "platform/os/files.h"

namespace os {

TextLines SplitLines(std::string_view text, ByteOrderMark bom) {
  TextLines out;
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, 3) == kBom) {
    out.had_bom = true;
    if (bom == ByteOrderMark::kStrip) text.remove_prefix(3);
  }
  size_t start = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    out.lines.emplace_back(text.substr(start, i - start));
    // "a\r\nb": the CR at 1 is followed by LF, so i jumps to 3 and "b" is added after the loop.
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) out.lines.emplace_back(text.substr(start));
  return out;
}

std::optional<TextLines> ReadTextLines(std::string_view path, ByteOrderMark bom) {
  auto bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes, bom);
}

}  // namespace os
