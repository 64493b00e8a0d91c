// Which marker may be placed where: the Add and Delete states for the kind in
// the combo at the cursor, the validation lines of the whole set, and the
// "Test transitions" button that follows them.
#include <map>
#include <vector>

#include "collection/collection_window.h"
#include "collection/collection_waveview.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/record_saving.h"
#include "collection/song_markers.h"
#include "marker_fixture.h"
#include "platform/gui/gui.h"

using namespace collection;

namespace {

// One button case: the kind shown in the combo, the marker fields filled beforehand, the cursor
// text, and whether Add and Delete are expected to be enabled.
struct RuleCase {
  const char* kind;
  std::map<int, std::string> fields;
  const char* cursor;
  bool add;
  bool del;
};

// Builds 31 beat lines four to a second. b=0 gives 00:11.0000, b=3 gives 00:11.3000, b=4 gives
// 00:12.0000, and b=30 gives 00:18.2000. Seconds start at 11, so they always have two digits.
std::string ThirtyOneBeats() {
  std::string list;
  for (int b = 0; b < 31; ++b) list += "00:" + std::to_string(11 + b / 4) + "." + std::to_string(b % 4) + "000\n";
  return list;  // the last beat is 00:18.2000
}

// Every case runs on the same loaded song, and ClearMarkers between cases keeps fields from one
// case out of the next. RefreshMarkerControls then recomputes both buttons from the fields, the
// combo and the cursor.
TEST_F(MarkerTest, PositionRulesSetTheAddAndDeleteButtons) {
  const std::map<int, std::string> intro = {{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:25.0000"}};
  // Returns a copy of base with the keys in `more` added or overwritten; the caller's maps stay
  // unchanged.
  auto with = [](std::map<int, std::string> base, std::map<int, std::string> more) {
    for (auto& [g, t] : more) base[g] = t;
    return base;
  };
  const std::map<int, std::string> brk = {{kBreakStartField, "03:00.0000"}, {kBreakEndField, "03:15.0000"}};
  const std::map<int, std::string> both = with(intro, brk);
  const std::string beats31 = ThirtyOneBeats();
  // Adding one beat gives 32, the most allowed, with the last at 00:19.0000. Neither a later
  // cursor nor any other time can then add a beat.
  const std::string beats32 = beats31 + "00:19.0000\n";
  // Bounds are strict: an intro begin at the intro end (00:25.0000) is refused, while 00:24.9999
  // is accepted. When the kind's own marker is already set, only Delete is enabled. A beat list
  // written with dots and a carriage return still counts as one beat at 12 s, so 00:12.5000 lies
  // after it and Delete is enabled. With 31 beats ending at 00:18.2000, the cursor at 00:18.1000
  // is refused because it does not come after the last beat.
  const std::vector<RuleCase> cases = {
      // Section ends: before / after the other end, when it is set.
      {"Intro begin", {}, "02:00.0000", true, false},
      {"Intro begin", {{kIntroEndField, "00:25.0000"}}, "00:25.0000", false, false},
      {"Intro begin", {{kIntroEndField, "00:25.0000"}}, "00:24.9999", true, false},
      {"Intro begin", intro, "00:05.0000", false, true},  // set: Delete only, wherever the cursor is
      {"Intro end", {{kIntroStartField, "00:10.0000"}}, "00:10.0000", false, false},
      {"Intro end", {{kIntroStartField, "00:10.0000"}}, "00:10.0001", true, false},
      {"Break begin", {{kBreakEndField, "03:15.0000"}}, "03:15.0000", false, false},
      {"Break end", {{kBreakStartField, "03:00.0000"}}, "03:00.0001", true, false},
      // The prestart needs both intro markers and lies before the begin.
      {"Intro prestart", {{kIntroStartField, "00:10.0000"}}, "00:05.0000", false, false},
      {"Intro prestart", intro, "00:05.0000", true, false},
      {"Intro prestart", intro, "00:10.0000", false, false},
      // Loops inside their section, begin before end.
      {"Intro loop begin", {{kIntroStartField, "00:10.0000"}}, "00:15.0000", false, false},
      {"Intro loop begin", intro, "00:10.0000", false, false},
      {"Intro loop begin", intro, "00:15.0000", true, false},
      {"Intro loop begin", with(intro, {{kIntroLoopEndField, "00:12.0000"}}), "00:13.0000", false, false},
      {"Intro loop end", with(intro, {{kIntroLoopStartField, "00:12.0000"}}), "00:11.0000", false, false},
      {"Intro loop end", with(intro, {{kIntroLoopStartField, "00:12.0000"}}), "00:13.0000", true, false},
      {"Intro loop end", intro, "00:25.0000", false, false},
      {"Break loop begin", brk, "03:05.0000", true, false},
      {"Break loop end", with(brk, {{kBreakLoopStartField, "03:05.0000"}}), "03:05.0000", false, false},
      // Mute inside the break and outside its loop, loop bounds included.
      {"Break mute", brk, "03:10.0000", true, false},
      {"Break mute", {{kBreakEndField, "03:15.0000"}}, "03:10.0000", false, false},
      {"Break mute", with(brk, {{kBreakLoopStartField, "03:05.0000"}, {kBreakLoopEndField, "03:08.0000"}}),
       "03:05.0000", false, false},
      {"Break mute", with(brk, {{kBreakLoopStartField, "03:05.0000"}, {kBreakLoopEndField, "03:08.0000"}}),
       "03:08.0000", false, false},
      {"Break mute", with(brk, {{kBreakLoopStartField, "03:05.0000"}, {kBreakLoopEndField, "03:08.0000"}}),
       "03:08.0001", true, false},
      // Continue after the break end.
      {"Break continue", brk, "03:15.0000", false, false},
      {"Break continue", brk, "03:16.0000", true, false},
      // Skip range between the intro end and the break begin.
      {"Skip begin", {}, "01:00.0000", false, false},
      {"Skip begin", both, "01:00.0000", true, false},
      {"Skip begin", both, "00:25.0000", false, false},
      {"Skip begin", with(both, {{kSkipEndField, "01:00.0000"}}), "01:00.0000", false, false},
      {"Skip end", with(both, {{kSkipStartField, "01:00.0000"}}), "01:00.5000", true, false},
      {"Skip end", both, "03:00.0000", false, false},
      // Beats: inside the section, after the last beat, at most 32.
      {"Intro beat", {{kIntroEndField, "00:20.0000"}}, "00:00.5000", true, false},
      {"Intro beat", {{kIntroStartField, "00:10.0000"}}, "00:12.0000", false, false},
      {"Intro beat", with(intro, {{kIntroBeatListEditor, "00:12.0000\n"}}), "00:12.0000", false, true},
      {"Intro beat", with(intro, {{kIntroBeatListEditor, "00.12.0000\r"}}), "00:12.5000", true, true},
      {"Intro beat", with(intro, {{kIntroBeatListEditor, beats31}}), "00:19.0000", true, true},
      {"Intro beat", with(intro, {{kIntroBeatListEditor, beats31}}), "00:18.1000", false, true},
      {"Intro beat", with(intro, {{kIntroBeatListEditor, beats32}}), "00:20.0000", false, true},
      {"Break beat", with(brk, {{kBreakBeatListEditor, ""}}), "03:01.0000", true, false},
  };
  // The song is 300 s long, so every cursor time in the cases lies inside it.
  StartWithSong(300.0);
  for (const RuleCase& c : cases) {
    ClearMarkers();
    // Fields are filled in the map's key order; no case depends on the order.
    for (const auto& [g, t] : c.fields) Set(g, t);
    Kind(c.kind);
    Cursor(c.cursor);
    RefreshMarkerControls();
    // The cases have no names, so the kind, cursor and number of fields identify a failing one.
    EXPECT_EQ(Enabled(kAddMarkerButton), c.add) << c.kind << " at " << c.cursor << " with " << c.fields.size();
    EXPECT_EQ(Enabled(kDeleteMarkerButton), c.del) << c.kind << " at " << c.cursor << " with " << c.fields.size();
  }
}

// ValidateMarkers joins one "- ...\r" line for each problem and returns an empty text when the set
// is valid. The Test transitions button must be enabled exactly when that text is empty.
TEST_F(MarkerTest, ValidationLinesAndTheTestTransitionsButton) {
  struct Case {
    std::map<int, std::string> fields;
    const char* lines;
  };
  // The times use dots as separators. A break begin equal to the intro end counts as out of order,
  // just like one that falls inside the intro. A loop or skip with only one end set reports the
  // missing end. When several lines apply, they come in the order intro loop, break loop, skip.
  const std::vector<Case> cases = {
      {{},
       "- Intro begin marker not set\r- Intro end marker not set\r- Break begin marker not set\r"
       "- Break end marker not set\r"},
      {{{kIntroStartField, "00.10.0000"}, {kIntroEndField, "00.25.0000"}, {kBreakStartField, "00.20.0000"},
        {kBreakEndField, "00.35.0000"}},
       "- Break markers must be set after intro markers\r"},
      {{{kIntroStartField, "00.10.0000"}, {kIntroEndField, "00.25.0000"}, {kBreakStartField, "00.25.0000"},
        {kBreakEndField, "00.40.0000"}},
       "- Break markers must be set after intro markers\r"},
      {{{kIntroStartField, "01.10.0000"}, {kIntroEndField, "01.25.0000"}, {kBreakStartField, "00.20.0000"},
        {kBreakEndField, "00.35.0000"}, {kIntroLoopStartField, "01.12.0000"}},
       "- Intro loop end marker not set\r"},
      {{{kIntroStartField, "00.10.0000"}, {kIntroEndField, "00.25.0000"}, {kBreakStartField, "03.00.0000"},
        {kBreakEndField, "03.15.0000"}, {kIntroLoopEndField, "00.12.0000"}, {kBreakLoopStartField, "03.01.0000"},
        {kSkipEndField, "01.00.0000"}},
       "- Intro loop begin marker not set\r- Break loop end marker not set\r- Skip begin marker not set\r"},
      {{{kIntroStartField, "00.10.0000"}, {kIntroEndField, "00.25.0000"}, {kBreakStartField, "03.00.0000"},
        {kBreakEndField, "03.15.0000"}, {kBreakLoopEndField, "03.02.0000"}, {kSkipStartField, "01.00.0000"}},
       "- Break loop begin marker not set\r- Skip end marker not set\r"},
      {{{kIntroStartField, "00.10.0000"}, {kIntroEndField, "00.25.0000"}, {kBreakStartField, "03.00.0000"},
        {kBreakEndField, "03.15.0000"}},
       ""},
  };
  // The fields are set straight into the gadgets, so no add rules get in the way of an invalid
  // set.
  StartWithSong(300.0);
  for (const Case& c : cases) {
    ClearMarkers();
    for (const auto& [g, t] : c.fields) Set(g, t);
    EXPECT_EQ(ValidateMarkers(), c.lines);
    RefreshMarkerControls();
    // The button follows a refresh, not the validation call itself, so RefreshMarkerControls must
    // run first.
    EXPECT_EQ(Enabled(kTestTransitionsButton), std::string(c.lines).empty()) << c.lines;
  }
}

// A save with an out-of-order break must return the validation lines, show them in one warning and
// leave the stored row as it was.
TEST_F(MarkerTest, SaveShowsTheMarkerLinesAndStoresNothing) {
  StartWithSong(300.0);
  Set(kIntroStartField, "00:10.0000");
  Set(kIntroEndField, "00:25.0000");
  Set(kBreakStartField, "00:20.0000");
  Set(kBreakEndField, "00:35.0000");
  // The row is read before the save so the comparison afterwards proves nothing was written.
  const auto before = StoredRow(1);
  EXPECT_EQ(SaveRecord(), "- Break markers must be set after intro markers\r");
  EXPECT_EQ(StoredRow(1), before);
  const auto dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  // Each dialog log entry holds the type, title, text and answer, separated by tabs, with the line
  // breaks in the text written as a backslash and r.
  EXPECT_EQ(dialogs[0],
            "warning\tWarning\tThe following error(s) must be corrected:\\r\\r- Break markers must be set after intro "
            "markers\\r\tcancel");
}

// With 128 BPM set, adding one end of a section is expected to complete it. After the intro begin
// and the break begin are added, Test transitions is enabled without either end being placed by
// hand.
TEST_F(MarkerTest, AddAndDeleteRefreshTheButtonsForTheChangedSet) {
  StartWithSong(300.0);
  Set(kBpmField, "128");
  AddAt("Intro begin", "00:10.0000");
  EXPECT_FALSE(Enabled(kAddMarkerButton));
  EXPECT_TRUE(Enabled(kDeleteMarkerButton));
  AddAt("Break begin", "03:00.0000");
  EXPECT_TRUE(Enabled(kTestTransitionsButton));  // both sections complete, in order
  // Deleting the break begin leaves the break incomplete, so that kind can be added again, nothing
  // is left to delete, and validation fails.
  DeleteNow("Break begin");
  EXPECT_TRUE(Enabled(kAddMarkerButton));
  EXPECT_FALSE(Enabled(kDeleteMarkerButton));
  EXPECT_FALSE(Enabled(kTestTransitionsButton));
}

}  // namespace
