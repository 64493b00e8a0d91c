/*
 * Reads and rewrites beat list texts as plain strings, with no state. Each reader first turns CR
 * into LF with BeatListLines, so counting and splitting look at LF alone. The writers return
 * LF-separated text.
 */
#include "collection/beat_list_text.h"

#include <algorithm>

#include "common/text_replace.h"

namespace collection {

std::string BeatListLines(std::string_view text) {
  std::string t(text);
  // A CR LF pair becomes two LFs, so it counts as two beats, which matches BeatCount.
  std::replace(t.begin(), t.end(), '\r', '\n');
  return t;
}

std::int64_t BeatCount(std::string_view text) {
  auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
  return static_cast<std::int64_t>(std::count_if(text.begin(), text.end(), isBreak));
}

std::string BeatAt(std::string_view text, std::int64_t j) {
  const std::string t = BeatListLines(text);
  std::size_t begin = 0;
  for (std::int64_t field = 1; field < j; ++field) {
    const std::size_t lf = t.find('\n', begin);
    if (lf == std::string::npos) return {};
    begin = lf + 1;
  }
  // Checked after the loop, which never runs for j below 2; a j of 0 or less gives an empty text.
  if (j < 1) return {};
  const std::size_t end = t.find('\n', begin);
  return t.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::vector<std::string> BeatTimes(std::string_view text) {
  const std::string t = BeatListLines(text);
  std::vector<std::string> beats;
  std::size_t begin = 0;
  // Only LF-terminated fields are taken: in "1.0\n2.0" the trailing 2.0 is dropped, and BeatCount
  // likewise counts one beat.
  for (std::size_t lf = t.find('\n'); lf != std::string::npos; lf = t.find('\n', begin)) {
    beats.push_back(t.substr(begin, lf - begin));
    begin = lf + 1;
  }
  return beats;
}

std::string WithBeatAdded(std::string_view text, std::string_view time) {
  std::string t = BeatListLines(text);
  if (!t.empty() && t.back() != '\n') t += '\n';
  t += time;
  t += '\n';
  return t;
}

std::string WithoutLastBeat(std::string_view text) {
  const std::string t = BeatListLines(text);
  const std::int64_t n = BeatCount(t);
  if (n <= 1) return {};
  // Keep the first n - 1 entries with their line breaks.
  std::size_t at = 0;
  // Each find succeeds because t holds n LFs. For "1.0\n2.0\n", n is 2 and at ends at 4, which
  // gives "1.0\n".
  for (std::int64_t k = 0; k < n - 1; ++k) at = t.find('\n', at) + 1;
  return t.substr(0, at);
}

std::string BeatListToEditor(std::string_view stored) {
  std::string t(stored);
  // Colons go first, then the two-character escapes, so "1:5\\n" becomes "1.5\r".
  std::replace(t.begin(), t.end(), ':', '.');
  ReplaceAll(t, "\\n", "\r");
  ReplaceAll(t, "\\r", "\r");
  std::replace(t.begin(), t.end(), '\n', '\r');
  return t;
}

}  // namespace collection
