/*
 * Decides from the hidden marker fields whether the combo's kind may be placed at the cursor, sets
 * the Add, Delete and Test transitions buttons from that, and lists what makes the marker set
 * incomplete. Every check reads the fields again, so the results follow the form's current values.
 * RefreshMarkerControls combines PositionRuleHolds and ValidateMarkers.
 */
#include "collection/marker_rules.h"

#include "collection/beat_list_text.h"
#include "collection/collection_window.h"
#include "collection/marker_fields.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

namespace collection {

namespace {

// Set tests only whether the field has text, while T parses it, so an unset field reads 0 in
// comparisons. That is why rules that need a partner call Set first.
bool Set(int gadget) { return FieldIsSet(gadget); }
double T(int gadget) { return FieldTime(gadget); }

// Inside: a < pos < b, both bounds excluded.
bool Inside(double a, double pos, double b) { return a < pos && pos < b; }

// LoopRule: a loop marker inside its section, begin before end.
bool LoopRule(int sectionBegin, int sectionEnd, int loopBegin, int loopEnd, bool isBegin, double pos) {
  // Loop markers need both section bounds. With an intro of 10..60 and the loop end at 40, a loop
  // begin at 25 holds and one at 45 fails.
  if (!Set(sectionBegin) || !Set(sectionEnd)) return false;
  if (!Inside(T(sectionBegin), pos, T(sectionEnd))) return false;
  if (isBegin) return !Set(loopEnd) || pos < T(loopEnd);
  return !Set(loopBegin) || T(loopBegin) < pos;
}

// BeatRule: a beat inside its section (an empty end reads 0 and blocks it),
// after the last beat already there.
bool BeatRule(int sectionBegin, int sectionEnd, int list, double pos) {
  // This rule makes no Set check. An unset end reads 0, so no positive pos lies inside; an unset
  // begin reads 0 and lets any pos before the end through.
  if (!Inside(T(sectionBegin), pos, T(sectionEnd))) return false;
  const std::string text = FieldText(list);
  const std::int64_t n = BeatCount(text);
  // With beats at 12 and 14 s, pos 13 fails and pos 15 holds; an empty list accepts any pos inside
  // the section.
  return n == 0 || ParseTime(BeatAt(text, n)) < pos;
}

// SkipRule: between the intro end and the break begin, begin before end.
bool SkipRule(bool isBegin, double pos) {
  // The skip range lies between the intro end and the break begin. With the intro end at 40 and
  // the break begin at 100, a skip begin at 50 holds and one at 30 fails.
  if (!Set(kIntroEndField) || !Set(kBreakStartField)) return false;
  if (!Inside(T(kIntroEndField), pos, T(kBreakStartField))) return false;
  if (isBegin) return !Set(kSkipEndField) || pos < T(kSkipEndField);
  return !Set(kSkipStartField) || T(kSkipStartField) < pos;
}

void Line(std::string& out, bool condition, std::string_view text) {
  if (condition) {
    out += "- ";
    out += text;
    // Lines end with CR alone, not CR LF.
    out += '\r';
  }
}

}  // namespace

bool PositionRuleHolds(MarkerKind kind, double pos) {
  // Each begin/end pair holds when its partner is unset or the order is kept; an intro begin at 35
  // fails once the intro end is at 30.
  switch (kind) {
    case MarkerKind::kIntroBegin: return !Set(kIntroEndField) || pos < T(kIntroEndField);
    case MarkerKind::kIntroEnd: return !Set(kIntroStartField) || T(kIntroStartField) < pos;
    case MarkerKind::kIntroPrestart:
      return Set(kIntroStartField) && Set(kIntroEndField) && pos < T(kIntroStartField);
    case MarkerKind::kIntroLoopBegin:
      return LoopRule(kIntroStartField, kIntroEndField, kIntroLoopStartField, kIntroLoopEndField, true, pos);
    case MarkerKind::kIntroLoopEnd:
      return LoopRule(kIntroStartField, kIntroEndField, kIntroLoopStartField, kIntroLoopEndField, false, pos);
    case MarkerKind::kIntroBeat: return BeatRule(kIntroStartField, kIntroEndField, kIntroBeatListEditor, pos);
    case MarkerKind::kBreakBegin: return !Set(kBreakEndField) || pos < T(kBreakEndField);
    case MarkerKind::kBreakEnd: return !Set(kBreakStartField) || T(kBreakStartField) < pos;
    case MarkerKind::kBreakContinue:
      return Set(kBreakStartField) && Set(kBreakEndField) && T(kBreakEndField) < pos;
    case MarkerKind::kBreakMute:
      // The mute lies inside the break and outside its loop, loop bounds
      // included (an unset loop field reads 0).
      return Set(kBreakStartField) && Set(kBreakEndField) && Inside(T(kBreakStartField), pos, T(kBreakEndField)) &&
             !(T(kBreakLoopStartField) <= pos && pos <= T(kBreakLoopEndField));
    case MarkerKind::kBreakLoopBegin:
      return LoopRule(kBreakStartField, kBreakEndField, kBreakLoopStartField, kBreakLoopEndField, true, pos);
    case MarkerKind::kBreakLoopEnd:
      return LoopRule(kBreakStartField, kBreakEndField, kBreakLoopStartField, kBreakLoopEndField, false, pos);
    case MarkerKind::kBreakBeat: return BeatRule(kBreakStartField, kBreakEndField, kBreakBeatListEditor, pos);
    case MarkerKind::kSkipBegin: return SkipRule(true, pos);
    case MarkerKind::kSkipEnd: return SkipRule(false, pos);
  }
  // Reached only for a value outside the enum, which is refused.
  return false;
}

void RefreshMarkerControls() {
  static constexpr MarkerKind kSingle[] = {
      MarkerKind::kIntroPrestart,  MarkerKind::kIntroBegin,    MarkerKind::kIntroEnd,     MarkerKind::kIntroLoopBegin,
      MarkerKind::kIntroLoopEnd,   MarkerKind::kBreakBegin,    MarkerKind::kBreakEnd,     MarkerKind::kBreakMute,
      MarkerKind::kBreakContinue,  MarkerKind::kBreakLoopBegin, MarkerKind::kBreakLoopEnd, MarkerKind::kSkipBegin,
      MarkerKind::kSkipEnd};
  // Each single-valued kind gets its buttons from its name and its field text. The beat kinds are
  // handled below, and only for the kind the combo shows.
  for (MarkerKind k : kSingle) UpdateMarkerButtons(MarkerKindName(k), FieldText(MarkerField(k)));

  const std::optional<MarkerKind> shown = ShownMarkerKind();
  if (shown == MarkerKind::kIntroBeat || shown == MarkerKind::kBreakBeat) {
    const std::string list = FieldText(MarkerField(*shown));
    const bool beats = BeatCount(list) > 0;
    // A non-empty 32nd beat means the list is full, so Add is disabled; Delete needs at least one
    // beat.
    gui::DisableGadget(kAddMarkerButton, beats && !BeatAt(list, 32).empty());
    gui::DisableGadget(kDeleteMarkerButton, !beats);
  }
  // The calls from here on only disable, so they override the enabling above. The position rule is
  // tested at the time the cursor label shows.
  if (shown && !PositionRuleHolds(*shown, ParseTime(gui::GetGadgetText(kCursorTimeLabel))))
    gui::DisableGadget(kAddMarkerButton, true);
  // Markers are placed at the cursor in the shown file: without one, none.
  if (!WaveViewUsable()) {
    gui::DisableGadget(kAddMarkerButton, true);
    gui::DisableGadget(kDeleteMarkerButton, true);
  }

  gui::DisableGadget(kTestTransitionsButton, !ValidateMarkers().empty());
}

std::string ValidateMarkers() {
  std::string out;
  Line(out, !Set(kIntroStartField), "Intro begin marker not set");
  Line(out, !Set(kIntroEndField), "Intro end marker not set");
  Line(out, Set(kIntroLoopEndField) && !Set(kIntroLoopStartField), "Intro loop begin marker not set");
  Line(out, Set(kIntroLoopStartField) && !Set(kIntroLoopEndField), "Intro loop end marker not set");
  Line(out, !Set(kBreakStartField), "Break begin marker not set");
  Line(out, !Set(kBreakEndField), "Break end marker not set");
  Line(out, Set(kBreakLoopEndField) && !Set(kBreakLoopStartField), "Break loop begin marker not set");
  Line(out, Set(kBreakLoopStartField) && !Set(kBreakLoopEndField), "Break loop end marker not set");
  Line(out, Set(kSkipEndField) && !Set(kSkipStartField), "Skip begin marker not set");
  Line(out, Set(kSkipStartField) && !Set(kSkipEndField), "Skip end marker not set");
  // The order check runs only when every required field is set, so it never compares unset fields
  // that read as 0.
  if (out.empty()) {
    const double ib = T(kIntroStartField), ie = T(kIntroEndField), bb = T(kBreakStartField), be = T(kBreakEndField);
    // An intro of 10..40 with a break of 100..150 passes; an intro end at 120, after a break begin
    // at 100, adds this line.
    Line(out, !(ib < bb && ib < be && ie < bb && ie < be), "Break markers must be set after intro markers");
  }
  return out;
}

}  // namespace collection
