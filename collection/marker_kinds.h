// The marker kinds, apart from the Add and Delete operations so that the rules can name them.
//
// Each kind has its marker combo text and the form field that holds it.
// GUI thread only.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace collection
