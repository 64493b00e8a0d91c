// The song's BPM from its marked sections, the BPM field that shows it, and
// the loop repeat count asked of the user. GUI thread only.
#pragma once
#include <optional>
#include <string_view>

namespace collection {

// ReadBpmField: the BPM field read as a single-precision number with '.' as
// the decimal point whatever the locale; 0 when it does not start with a
// number or reads as no finite number.
float ReadBpmField();
// WriteBpmField: `bpm` with two decimals and '.'.
void WriteBpmField(float bpm);

// BpmFromMarkers: each section (begin to end, plus its loop played as many
// extra times as its repeat field says) counts as 32 beats; a section whose
// BPM lies outside 60 to 170 (bounds included) is ignored. Both sections:
// their mean; one: its BPM; none: the BPM field's number. A result outside
// 60 to 170 (or no finite number) gives RecordBpm. No side effects.
float BpmFromMarkers();

// LoopRepeatFromAnswer: the repeat count an answer asks for: a number, or
// two beat counts "x,y" (section beats, loop beats) giving (32 - x) / y,
// clamped to 1 to 31. None for an answer that changes nothing: empty or
// blank, or a second count of 0.
std::optional<int> LoopRepeatFromAnswer(std::string_view answer);

// AskLoopRepeat: asks how often the "intro" or "break" loop (`section`) is
// repeated, with the field's count as the default; a count stores into the
// repeat field `field` and refreshes the BPM field from the markers.
void AskLoopRepeat(std::string_view section, int field);

}  // namespace collection
