// The beat lists' texts, apart from the form because reading and changing them is text alone.
//
// Stateless.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace collection {

// Beat list texts: entries of a time text and one line break each. Readers
// turn every CR into LF first; the beats are the LF characters, beat j the
// j-th LF-separated field (from 1).
std::string BeatListLines(std::string_view text);  // every CR turned into LF
std::int64_t BeatCount(std::string_view text);
std::string BeatAt(std::string_view text, std::int64_t j);  // "" beyond the fields
// BeatTimes: beats 1 to BeatCount(text), in order.
std::vector<std::string> BeatTimes(std::string_view text);
// WithBeatAdded: the list with LF separators and `time` + LF at its end; a
// list that does not end in a line break gets one first.
std::string WithBeatAdded(std::string_view text, std::string_view time);
// WithoutLastBeat: the list with LF separators without its last beat (the
// last whole entry and anything after it), whatever the entries' lengths.
std::string WithoutLastBeat(std::string_view text);

// BeatListToEditor: a stored beat list as the editor's text: ':' to '.',
// the sequences backslash-n and backslash-r and every LF to CR.
std::string BeatListToEditor(std::string_view stored);

}  // namespace collection
