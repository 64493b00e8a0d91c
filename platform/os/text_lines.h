// Splitting text into lines the way the suite's text files are read: a line
// ends with CR LF, LF or CR; the last line may have no ending.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

enum class ByteOrderMark {
  kStrip,  // a leading UTF-8 byte-order mark (EF BB BF) is removed from line 1
  kKeep,   // the bytes are returned as they are
};

struct TextLines {
  std::vector<std::string> lines;  // without their line endings
  bool had_bom = false;            // the text began with EF BB BF
};

// SplitLines: the lines of `text`. CR LF counts as one ending; a lone CR or LF
// ends a line too. An ending at the very end does not start another line, so
// "a\r\n" is one line and "" is none, while "a\n\n" is "a" and "". A CR LF pair
// is never split into two endings. Bytes other than CR and LF are kept as they
// are; no encoding is checked.
TextLines SplitLines(std::string_view text, ByteOrderMark bom);

// ReadTextLines: SplitLines of the whole file at the system path `path`, or
// nullopt when the file cannot be read (see ReadWholeFile).
std::optional<TextLines> ReadTextLines(std::string_view path, ByteOrderMark bom);

}  // namespace os
