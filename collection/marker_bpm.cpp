/*
 * Derives the song's BPM from its marked intro and break sections and shows it in the BPM field.
 * Each section counts as 32 beats, with its loop span added once per repeat. AskLoopRepeat turns
 * the user's answer into a repeat count through LoopRepeatFromAnswer, stores it, and then
 * recomputes the BPM from the markers, so the field follows the new count at once.
 */
#include "collection/marker_bpm.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/marker_fields.h"
#include "common/number_text.h"
#include "common/record_text.h"
#include "platform/gui/gui.h"

namespace collection {

namespace {

constexpr float kLowestBpm = 60.0f, kHighestBpm = 170.0f;
constexpr double kSectionBeats = 32.0;
constexpr std::int64_t kMinRepeat = 1, kMaxRepeat = 31;

bool InWindow(float bpm) { return bpm >= kLowestBpm && bpm <= kHighestBpm; }

// SectionBpm: the BPM of one marked section, 0 when it is not marked or its
// BPM lies outside the window.
float SectionBpm(int begin, int end, int loopBegin, int loopEnd, int repeat) {
  // A section needs both its begin and its end; its loop counts only when both loop markers are
  // set.
  if (!FieldIsSet(begin) || !FieldIsSet(end)) return 0.0f;
  double span = FieldTime(end) - FieldTime(begin);
  if (FieldIsSet(loopBegin) && FieldIsSet(loopEnd)) {
    // A repeat field that does not parse as a number adds whatever ParseInteger returns, so the
    // repeat field's text drives the extra span.
    const double r = static_cast<double>(ParseInteger(FieldText(repeat)));
    span += r * (FieldTime(loopEnd) - FieldTime(loopBegin));
  }
  // For example, begin 10 s and end 26 s give a span of 16 s, so 60 / (16 / 32) = 120. A 4 s loop
  // repeated twice makes the span 24 s, giving 80. A zero span gives infinity, which the
  // finiteness test turns into 0.
  const float bpm = static_cast<float>(60.0 / (span / kSectionBeats));
  return std::isfinite(bpm) && InWindow(bpm) ? bpm : 0.0f;
}

// Count: an answer's integer, kept within a range where the arithmetic below
// cannot overflow; the clamp to 1..31 gives the same result.
std::int64_t Count(std::string_view text) {
  return std::clamp<std::int64_t>(ParseInteger(TrimBlanksView(text)), -1000000, 1000000);
}

}  // namespace

float ReadBpmField() {
  const double v = ParseDecimal(gui::GetGadgetText(kBpmField));
  const float bpm = static_cast<float>(v);
  return std::isfinite(bpm) ? bpm : 0.0f;
}

void WriteBpmField(float bpm) { gui::SetGadgetText(kBpmField, FormatFixed(static_cast<double>(bpm), 2)); }

float BpmFromMarkers() {
  const float bi = SectionBpm(kIntroStartField, kIntroEndField, kIntroLoopStartField, kIntroLoopEndField,
                              kIntroLoopRepeatField);
  const float bb = SectionBpm(kBreakStartField, kBreakEndField, kBreakLoopStartField, kBreakLoopEndField,
                              kBreakLoopRepeatField);
  float result;
  // For example, intro 120 and break 124 give 122, and intro 120 with no usable break gives 120.
  // Here 0 means "unmarked or out of range".
  if (bi == 0.0f && bb == 0.0f) result = ReadBpmField();
  else if (bi == 0.0f) result = bb;
  else if (bb == 0.0f) result = bi;
  else result = (bi + bb) / 2.0f;
  // This also catches the BPM field's fallback: a typed 200, or an unreadable field giving 0,
  // yields RecordBpm.
  if (!InWindow(result)) result = RecordBpm;
  // The stored row never holds a BPM that reads as no number.
  return std::isfinite(result) ? result : 0.0f;
}

std::optional<int> LoopRepeatFromAnswer(std::string_view answer) {
  const std::string_view a = TrimBlanksView(answer);
  if (a.empty()) return std::nullopt;
  std::int64_t r;
  const std::size_t comma = a.find(',');
  if (comma == std::string_view::npos) {
    // A single number is taken as the repeat count itself; "40" clamps to 31 and "0" clamps to 1.
    r = Count(a);
  } else {
    const std::string_view rest = a.substr(comma + 1);
    const std::int64_t x = Count(a.substr(0, comma));
    // Only the text up to a second comma counts, so "16,4,9" reads as 16 and 4.
    const std::int64_t y = Count(rest.substr(0, rest.find(',')));
    // Without a loop length there is no count to compute: nothing changes.
    if (y == 0) return std::nullopt;
    // For example, "16,4" gives (32 - 16) / 4 = 4. A section count over 32, such as "40,4", gives
    // -2, which the clamp lifts to 1.
    r = (32 - x) / y;
  }
  return static_cast<int>(std::clamp(r, kMinRepeat, kMaxRepeat));
}

void AskLoopRepeat(std::string_view section, int field) {
  const std::string w(section);
  const std::string prompt = "Fill in how often the " + w + " loop has to be repeated \n\n" +
                             "Or (if you don't know how to calculate this value): \n" +
                             "enter the number of beats between the '" + w + " begin'-marker and '" + w +
                             " end'-marker\n" + "and the number of beats between the '" + w +
                             " loop begin'-marker and '" + w + " loop end'-marker\n" +
                             "(separate the values by a comma)";
  // The dialog's default answer is the field's current count.
  const std::string answer = gui::InputDialog(w + " loop", prompt, gui::GetGadgetText(field));
  const std::optional<int> r = LoopRepeatFromAnswer(answer);
  // A blank answer or a zero loop length leaves both the repeat field and the BPM field untouched.
  if (!r) return;
  gui::SetGadgetText(field, std::to_string(*r));
  // The BPM is refreshed after the new count is written, because BpmFromMarkers reads the repeat
  // field.
  WriteBpmField(BpmFromMarkers());
}

}  // namespace collection
