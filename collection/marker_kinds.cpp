/*
 * Maps each marker kind to its combo text and its form gadget through one table indexed by the
 * enum value. A lookup by kind indexes the table directly; a lookup by text scans it.
 */
#include "collection/marker_kinds.h"

#include "collection/collection_window.h"
#include "platform/gui/gui.h"

namespace collection {

namespace {

struct KindRow {
  MarkerKind kind;
  std::string_view name;
  int field;
};

// The rows must stay in enum order, because MarkerKindName and MarkerField index this array by the
// kind's numeric value. A moved row would pair a kind with another kind's name and field.
constexpr KindRow kKinds[kMarkerKindCount] = {
    {MarkerKind::kIntroBegin, "Intro begin", kIntroStartField},
    {MarkerKind::kIntroEnd, "Intro end", kIntroEndField},
    {MarkerKind::kIntroPrestart, "Intro prestart", kIntroPrefixField},
    {MarkerKind::kIntroLoopBegin, "Intro loop begin", kIntroLoopStartField},
    {MarkerKind::kIntroLoopEnd, "Intro loop end", kIntroLoopEndField},
    {MarkerKind::kIntroBeat, "Intro beat", kIntroBeatListEditor},
    {MarkerKind::kBreakBegin, "Break begin", kBreakStartField},
    {MarkerKind::kBreakEnd, "Break end", kBreakEndField},
    {MarkerKind::kBreakContinue, "Break continue", kBreakContinueField},
    {MarkerKind::kBreakMute, "Break mute", kBreakMuteField},
    {MarkerKind::kBreakLoopBegin, "Break loop begin", kBreakLoopStartField},
    {MarkerKind::kBreakLoopEnd, "Break loop end", kBreakLoopEndField},
    {MarkerKind::kBreakBeat, "Break beat", kBreakBeatListEditor},
    {MarkerKind::kSkipBegin, "Skip begin", kSkipStartField},
    {MarkerKind::kSkipEnd, "Skip end", kSkipEndField},
};

}  // namespace

std::string_view MarkerKindName(MarkerKind kind) { return kKinds[static_cast<int>(kind)].name; }

std::optional<MarkerKind> MarkerKindOf(std::string_view text) {
  // The match is exact and case-sensitive over all fifteen rows, so "intro begin" or a text with a
  // trailing blank gives none.
  for (const KindRow& row : kKinds)
    if (row.name == text) return row.kind;
  return std::nullopt;
}

int MarkerField(MarkerKind kind) { return kKinds[static_cast<int>(kind)].field; }

// An empty combo text, or one changed by hand, gives none.
std::optional<MarkerKind> ShownMarkerKind() { return MarkerKindOf(gui::GetGadgetText(kMarkerKindCombo)); }

}  // namespace collection
