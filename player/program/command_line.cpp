// Program parameters and the test list they ask for.
#include "player/program/command_line.h"

#include <charconv>

#include "common/number_text.h"
#include "player/songs/song_database.h"


void SetPlayerCommandLine(int argc, char** argv) {
  PlayerCommandLine.clear();
  // A null argv entry is stored as an empty string, so every position up to argc - 2 exists.
  for (int i = 1; i < argc; ++i) PlayerCommandLine.emplace_back(argv[i] ? argv[i] : "");
}

int64_t PlayerParamCount() { return static_cast<int64_t>(PlayerCommandLine.size()); }

std::string PlayerParam(int position) {
  // Negative and too-high positions both give an empty string.
  if (position < 0 || position >= static_cast<int>(PlayerCommandLine.size())) return {};
  return PlayerCommandLine[static_cast<size_t>(position)];
}

bool HasSongUnderTest() {
  const std::string p = PlayerParam(0);
  return !p.empty() && p != "-1";
}

std::optional<int64_t> ParseSongId(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Only digits pass, so a sign, blank or "+" is refused before from_chars; from_chars then
  // refuses overflow, e.g. twenty nines.
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

// Reads a number "-?digits(.digits)?" at the start of `s`; advances `s`.
std::optional<double> TakeNumber(std::string_view& s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const size_t digitsStart = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  // A bare "-" or text not starting with a digit gives nullopt, as does "12." with no fraction
  // digits below.
  if (i == digitsStart) return std::nullopt;
  if (i < s.size() && s[i] == '.') {
    const size_t fracStart = ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == fracStart) return std::nullopt;
  }
  double value = 0;
  // The parse must consume exactly the scanned characters, or the number is refused and `s` stays
  // as it was.
  if (ParseDecimalPrefix(s.substr(0, i), value) != i) return std::nullopt;
  s.remove_prefix(i);
  return value;
}

bool TakeWord(std::string_view& s, std::string_view word) {
  if (s.substr(0, word.size()) != word) return false;
  s.remove_prefix(word.size());
  return true;
}

}  // namespace

std::optional<TestCondition> ParseTestCondition(std::string_view parameter) {
  std::string text(parameter);
  // E.g. "bpm>120_AND_bpm<130.5" becomes "bpm>120 AND bpm<130.5" and, once trimmed, parses to 120
  // and 130.5.
  for (char& c : text) {
    if (c == '_') c = ' ';
  }
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  TestCondition cond;
  if (!TakeWord(s, "bpm>")) return std::nullopt;
  auto low = TakeNumber(s);
  if (!low || !TakeWord(s, " AND bpm<")) return std::nullopt;
  auto high = TakeNumber(s);
  // Any text after the upper bound refuses the whole parameter.
  if (!high || !s.empty()) return std::nullopt;
  cond.low = *low;
  cond.high = *high;
  return cond;
}

std::string BuildTestList() {
  const auto id = ParseSongId(PlayerParam(0));
  const auto cond = ParseTestCondition(PlayerParam(2));
  if (!id || !cond) return {};
  const std::vector<int64_t> others = QuerySongIntegers(kTestListQuery, {*id}, {cond->low, cond->high});
  std::string list;
  const std::string underTest = std::to_string(*id);
  // With others 5 and 7 and song 3 this builds "5,3,7,3,"; the loop below strips the trailing
  // comma.
  for (int64_t other : others) list += std::to_string(other) + "," + underTest + ",";
  while (!list.empty() && list.back() == ',') list.pop_back();
  return list;
}
