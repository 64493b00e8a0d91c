// The song's markers as the editor holds them while a record is edited: one
// hidden field per single-valued marker, two beat list editors, and the
// Add and Delete operations at the waveform cursor for the kind the marker
// combo shows. GUI thread only; the fields are the one owner of the values.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace collection {

// MarkerKind: the kinds in the order of the marker combo.
enum class MarkerKind : std::uint8_t {
  kIntroBegin,
  kIntroEnd,
  kIntroPrestart,
  kIntroLoopBegin,
  kIntroLoopEnd,
  kIntroBeat,
  kBreakBegin,
  kBreakEnd,
  kBreakContinue,
  kBreakMute,
  kBreakLoopBegin,
  kBreakLoopEnd,
  kBreakBeat,
  kSkipBegin,
  kSkipEnd,
};
inline constexpr int kMarkerKindCount = 15;

// MarkerKindName: the combo text of a kind ("Intro begin").
std::string_view MarkerKindName(MarkerKind kind);
// MarkerKindOf: the kind a combo text names exactly, none for any other text.
std::optional<MarkerKind> MarkerKindOf(std::string_view text);
// MarkerField: the gadget holding the kind's value (a beat list editor for
// the two beat kinds).
int MarkerField(MarkerKind kind);
// ShownMarkerKind: the kind the marker combo shows, none when its text names
// no kind.
std::optional<MarkerKind> ShownMarkerKind();

// FieldText / FieldIsSet: a field's text; set means not the empty text
// (compared exactly, blanks count).
std::string FieldText(int gadget);
bool FieldIsSet(int gadget);
// FieldTime: ParseTime of the field's text (0 for an empty field).
double FieldTime(int gadget);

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

// ReadBpmField: the BPM field read as a single-precision number with '.' as
// the decimal point whatever the locale; 0 when it does not start with a
// number or reads as no finite number.
float ReadBpmField();
// WriteBpmField: `bpm` with two decimals and '.'.
void WriteBpmField(float bpm);

// AddMarker: places the combo's kind at the cursor (the cursor label's text),
// with the automatic partner of a section begin or end 32 beats away when the
// BPM field holds a BPM strictly between 60 and 170, the partner lies inside
// the file and its field is empty; refreshes the BPM field from the markers
// after a section or loop marker; redraws the markers and the cursor,
// refreshes the marker controls and gives the canvas the keyboard focus. The
// event type is not used. Add is enabled only where the kind may be placed.
void AddMarker(int eventType);
// DeleteMarker: empties the combo's kind and the markers that depend on it
// (or removes the last beat of a beat kind), then as AddMarker's last steps.
void DeleteMarker(int eventType);
// OnMarkerTypeChange: marker controls refreshed, focus to the canvas.
void OnMarkerTypeChange(int eventType);

// ParseTimeOrFar: 10000 s for a text that is empty or blank (an unset marker
// lies after every song's end), else ParseTime.
double ParseTimeOrFar(std::string_view text);
// BeatListToEditor: a stored beat list as the editor's text: ':' to '.',
// the sequences backslash-n and backslash-r and every LF to CR.
std::string BeatListToEditor(std::string_view stored);

}  // namespace collection
