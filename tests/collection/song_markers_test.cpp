// Placing and removing markers at the cursor: the automatic partners 32
// beats away, the offsets, the beat lists in both stored forms, and the
// markers that go with a deleted one.
#include <algorithm>
#include <map>
#include <vector>

#include "collection/beat_list_text.h"
#include "collection/collection_window.h"
#include "collection/collection_waveview.h"
#include "collection/marker_bpm.h"
#include "collection/marker_fields.h"
#include "collection/marker_kinds.h"
#include "collection/marker_rules.h"
#include "collection/song_markers.h"
#include "marker_fixture.h"
#include "platform/gui/gui.h"

using namespace collection;

namespace {

// Each case starts from no markers, types a BPM, places one section marker at the cursor, and
// checks both the marker's own field and its partner's. The partner sits 32 beats away. At 128 BPM
// that is 32 × 60 / 128 = 15 s, so Intro begin at 10 s gives Intro end at 25 s. At 60.01 BPM it is
// 31.9946 s, giving 41.9946. No partner is placed when it would fall before 0 or at or past the
// 300 s end. None is placed for a BPM of 60, 59, 170, 175.5, blank, non-numeric or too large to
// hold.
TEST_F(MarkerTest, SectionMarkersPlaceTheirPartnerOnlyWhereItFits) {
  struct Case {
    const char* bpm;
    const char* kind;
    const char* cursor;
    int partner;          // the field a partner would go to
    const char* expected; // its text afterwards ("" when none is placed)
  };
  const Case cases[] = {
      {"128.00", "Intro begin", "00:10.0000", kIntroEndField, "00:25.0000"},
      {"128", "Intro end", "00:25.0000", kIntroStartField, "00:10.0000"},
      {"128", "Intro end", "00:15.0000", kIntroStartField, "00:00.0000"},  // exactly at the file's start
      {"128", "Break begin", "04:44.9000", kBreakEndField, "04:59.9000"},
      {"128", "Break begin", "04:45.0000", kBreakEndField, ""},  // 300 s is the file's end
      {"128", "Break begin", "04:50.0000", kBreakEndField, ""},
      {"128", "Break end", "00:10.0000", kBreakStartField, ""},  // would fall before 0
      {"60", "Intro begin", "00:10.0000", kIntroEndField, ""},
      {"60.01", "Intro begin", "00:10.0000", kIntroEndField, "00:41.9946"},
      {"170", "Intro begin", "00:10.0000", kIntroEndField, ""},
      {"175.5", "Intro begin", "00:10.0000", kIntroEndField, ""},
      {"59", "Intro begin", "00:10.0000", kIntroEndField, ""},
      {"", "Intro begin", "00:10.0000", kIntroEndField, ""},
      {"fast", "Intro begin", "00:10.0000", kIntroEndField, ""},
      {"1e999", "Intro begin", "00:10.0000", kIntroEndField, ""},
  };
  // All cases share one 300 s song, and only the markers are cleared between them.
  StartWithSong(300.0);
  for (const Case& c : cases) {
    ClearMarkers();
    Set(kBpmField, c.bpm);
    // AddAt places a marker of this kind at the given cursor time.
    AddAt(c.kind, c.cursor);
    // The optional from MarkerKindOf is dereferenced without a check because every kind in the
    // table is a combo text.
    const int own = MarkerField(*MarkerKindOf(c.kind));
    EXPECT_EQ(Text(own), c.cursor) << c.kind << " at " << c.cursor << ", BPM " << c.bpm;
    // For the rejected cases the partner field must stay empty.
    EXPECT_EQ(Text(c.partner), c.expected) << c.kind << " at " << c.cursor << ", BPM " << c.bpm;
  }
}

// A partner is only written into an empty field. Once a section has both ends, the BPM field is
// rewritten from their distance.
TEST_F(MarkerTest, APartnerNeverOverwritesAndTheBpmFieldFollowsTheSections) {
  StartWithSong(300.0);
  Set(kBpmField, "128.00");
  AddAt("Intro begin", "00:10.0000");
  EXPECT_EQ(Text(kBpmField), "128.00");
  // Deleting Intro begin leaves Intro end in place, so the next Intro begin finds its partner
  // field already taken.
  DeleteNow("Intro begin");
  EXPECT_EQ(Text(kIntroEndField), "00:25.0000");
  // At 5 s the automatic partner would be 20 s, but the existing 25 s end is kept. The BPM is
  // worked back from the 20 s distance: 32 × 60 / 20 = 96.
  AddAt("Intro begin", "00:05.0000");
  EXPECT_EQ(Text(kIntroEndField), "00:25.0000");
  EXPECT_EQ(Text(kBpmField), "96.00");  // 32 beats in 20 s
  // Markers that take no part in the BPM leave a typed BPM alone.
  Set(kBpmField, "130.5");
  // Skip and beat markers leave the typed BPM untouched.
  AddAt("Skip begin", "01:00.0000");
  AddAt("Intro beat", "00:06.0000");
  EXPECT_EQ(Text(kBpmField), "130.5");
}

TEST_F(MarkerTest, OffsetsAreStoredAsDistancesFromTheirAnchors) {
  StartWithSong(300.0);
  Set(kIntroStartField, "00:10.0000");
  Set(kBreakEndField, "01.00.0000");  // the stored form, as a loaded record holds it
  AddAt("Intro prestart", "00:08.0000");
  AddAt("Break mute", "00:55.0000");
  AddAt("Break continue", "01:01.5000");
  EXPECT_EQ(Text(kIntroPrefixField), "00:02.0000");
  EXPECT_EQ(Text(kBreakMuteField), "00:05.0000");
  EXPECT_EQ(Text(kBreakContinueField), "00:01.5000");
}

// Each Intro beat appends one LF-terminated entry. Each delete removes only the last entry, and
// deleting from an empty list leaves it empty.
TEST_F(MarkerTest, BeatsAreAddedAndRemovedOneEntryAtATime) {
  StartWithSong(300.0);
  AddAt("Intro beat", "00:12.5000");
  AddAt("Intro beat", "00:13.0000");
  EXPECT_EQ(Text(kIntroBeatListEditor), "00:12.5000\n00:13.0000\n");
  DeleteNow("Intro beat");
  EXPECT_EQ(Text(kIntroBeatListEditor), "00:12.5000\n");
  DeleteNow("Intro beat");
  EXPECT_EQ(Text(kIntroBeatListEditor), "");
  DeleteNow("Intro beat");
  EXPECT_EQ(Text(kIntroBeatListEditor), "");

  // A loaded list has CR separators; any change gives LF ones.
  Set(kBreakBeatListEditor, "00.12.5000\r00.13.0000\r");
  // The old entries keep their dotted form; only the separators change, and the new entry comes in
  // colon form.
  AddAt("Break beat", "00:14.0000");
  EXPECT_EQ(Text(kBreakBeatListEditor), "00.12.5000\n00.13.0000\n00:14.0000\n");
  Set(kBreakBeatListEditor, "00.12.5000\r00.13.0000\r");
  // Deleting also turns the remaining CR separators into LF.
  DeleteNow("Break beat");
  EXPECT_EQ(Text(kBreakBeatListEditor), "00.12.5000\n");
}

// Exercises the list helpers directly on strings, with no window. An entry counts only when a CR
// or LF ends it, and a last entry of any length, such as the 100-minute time, is removed whole.
TEST(BeatLists, TheLastWholeEntryGoesWhateverItsLength) {
  struct Case {
    const char* list;
    const char* withoutLast;
    const char* withBeat;  // after adding 00:20.0000
  };
  const Case cases[] = {
      {"", "", "00:20.0000\n"},
      {"00:12.5000\n", "", "00:12.5000\n00:20.0000\n"},
      {"00:01.0000\n100:00.0000\n", "00:01.0000\n", "00:01.0000\n100:00.0000\n00:20.0000\n"},
      {"0.5\r1\r", "0.5\n", "0.5\n1\n00:20.0000\n"},
      // Another writer's list whose last time has no line break: that time is
      // no beat yet; removing takes the last beat and the debris after it, and
      // adding ends the list first.
      {"00:01.0000\n00:02.0000\n00:03", "00:01.0000\n", "00:01.0000\n00:02.0000\n00:03\n00:20.0000\n"},
      {"00:03", "", "00:03\n00:20.0000\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutLastBeat(c.list), c.withoutLast) << c.list;
    EXPECT_EQ(WithBeatAdded(c.list, "00:20.0000"), c.withBeat) << c.list;
  }
  // The trailing "00.03" has no break after it, so only two beats count.
  EXPECT_EQ(BeatCount("00.01.0000\r00.02.0000\r00.03"), 2);
  // BeatAt counts from 1. Index 3 still returns the unterminated tail that BeatCount leaves out,
  // and an index past the end gives an empty text.
  EXPECT_EQ(BeatAt("00.01.0000\r00.02.0000\r00.03", 2), "00.02.0000");
  EXPECT_EQ(BeatAt("00.01.0000\r00.02.0000\r00.03", 3), "00.03");
  EXPECT_EQ(BeatAt("00.01.0000\r", 2), "");
  // CR and LF each end an entry, so a CR LF pair yields an empty time between them, while the
  // unterminated tail is not returned.
  EXPECT_EQ(BeatTimes("00.01.0000\r\n00.03"), (std::vector<std::string>{"00.01.0000", ""}));
}

// Every field starts filled, and deleting one marker kind must empty exactly the listed fields and
// leave the rest as they were, including both loop repeat counts. Deleting either end of a section
// also empties its offsets and beat list; for the intro it empties the loop markers as well.
TEST_F(MarkerTest, DeletingAMarkerEmptiesItsDependants) {
  struct Case {
    const char* kind;
    std::vector<int> emptied;
  };
  const std::vector<Case> cases = {
      {"Intro begin", {kIntroStartField, kIntroPrefixField, kIntroBeatListEditor, kIntroLoopStartField,
                       kIntroLoopEndField}},
      {"Intro end", {kIntroEndField, kIntroPrefixField, kIntroBeatListEditor, kIntroLoopStartField,
                     kIntroLoopEndField}},
      {"Break begin", {kBreakStartField, kBreakMuteField, kBreakContinueField, kBreakBeatListEditor}},
      {"Break end", {kBreakEndField, kBreakMuteField, kBreakContinueField, kBreakBeatListEditor}},
      {"Intro loop begin", {kIntroLoopStartField}},
      {"Intro loop end", {kIntroLoopEndField}},
      {"Break loop begin", {kBreakLoopStartField}},
      {"Break loop end", {kBreakLoopEndField}},
      {"Intro prestart", {kIntroPrefixField}},
      {"Break mute", {kBreakMuteField}},
      {"Break continue", {kBreakContinueField}},
      {"Skip begin", {kSkipStartField}},
      {"Skip end", {kSkipEndField}},
  };
  const std::map<int, std::string> full = {
      {kIntroPrefixField, "00:01.0000"},     {kIntroStartField, "00:10.0000"},
      {kIntroEndField, "00:25.0000"},        {kIntroLoopStartField, "00:15.0000"},
      {kIntroLoopEndField, "00:20.0000"},    {kIntroLoopRepeatField, "2"},
      {kIntroBeatListEditor, "00:11.0000\n"}, {kBreakStartField, "03:00.0000"},
      {kBreakEndField, "03:15.0000"},        {kBreakMuteField, "00:02.0000"},
      {kBreakContinueField, "00:01.0000"},   {kBreakLoopStartField, "03:05.0000"},
      {kBreakLoopEndField, "03:10.0000"},    {kBreakLoopRepeatField, "3"},
      {kBreakBeatListEditor, "03:01.0000\n"}, {kSkipStartField, "01:00.0000"},
      {kSkipEndField, "02:00.0000"},
  };
  StartWithSong(300.0);
  for (const Case& c : cases) {
    // All fields are refilled before each case so that earlier deletions do not carry over.
    for (const auto& [g, text] : full) Set(g, text);
    DeleteNow(c.kind);
    for (const auto& [g, text] : full) {
      // A field is expected empty only if it appears in this case's list.
      const bool emptied = std::find(c.emptied.begin(), c.emptied.end(), g) != c.emptied.end();
      EXPECT_EQ(Text(g), emptied ? "" : text) << "deleting " << c.kind << ", field " << g;
    }
  }
}

// A blank or space-only time reads as 10000 s. The colon and dotted forms both parse as minutes
// and seconds, with surrounding spaces ignored: 1 × 60 + 5.25 = 65.25.
TEST(MarkerTexts, ParseTimeOrFarAndStoredBeatLists) {
  EXPECT_EQ(ParseTimeOrFar(""), 10000.0);
  EXPECT_EQ(ParseTimeOrFar("   "), 10000.0);
  EXPECT_EQ(ParseTimeOrFar("01:05.2500"), 65.25);
  EXPECT_EQ(ParseTimeOrFar(" 00.00.0000 "), 0.0);
  // The form this editor stores (LF saved as backslash-n) and the form it
  // stores after a load (CR as backslash-r), and raw line breaks.
  EXPECT_EQ(BeatListToEditor("00:12.5000\\n00:13.0000\\n"), "00.12.5000\r00.13.0000\r");
  EXPECT_EQ(BeatListToEditor("00.12.5000\\r00.13.0000\\r"), "00.12.5000\r00.13.0000\r");
  EXPECT_EQ(BeatListToEditor("00:12.5000\n00:13.0000\r"), "00.12.5000\r00.13.0000\r");
  // An empty stored list stays empty.
  EXPECT_EQ(BeatListToEditor(""), "");
}

// The combo texts, the kinds and the fields they write correspond one to one, in combo order.
TEST(MarkerKinds, EachComboTextNamesItsKindAndField) {
  const struct {
    const char* text;
    MarkerKind kind;
    int field;
  } kinds[] = {
      {"Intro begin", MarkerKind::kIntroBegin, kIntroStartField},
      {"Intro end", MarkerKind::kIntroEnd, kIntroEndField},
      {"Intro prestart", MarkerKind::kIntroPrestart, kIntroPrefixField},
      {"Intro loop begin", MarkerKind::kIntroLoopBegin, kIntroLoopStartField},
      {"Intro loop end", MarkerKind::kIntroLoopEnd, kIntroLoopEndField},
      {"Intro beat", MarkerKind::kIntroBeat, kIntroBeatListEditor},
      {"Break begin", MarkerKind::kBreakBegin, kBreakStartField},
      {"Break end", MarkerKind::kBreakEnd, kBreakEndField},
      {"Break continue", MarkerKind::kBreakContinue, kBreakContinueField},
      {"Break mute", MarkerKind::kBreakMute, kBreakMuteField},
      {"Break loop begin", MarkerKind::kBreakLoopBegin, kBreakLoopStartField},
      {"Break loop end", MarkerKind::kBreakLoopEnd, kBreakLoopEndField},
      {"Break beat", MarkerKind::kBreakBeat, kBreakBeatListEditor},
      {"Skip begin", MarkerKind::kSkipBegin, kSkipStartField},
      {"Skip end", MarkerKind::kSkipEnd, kSkipEndField},
  };
  // The combo lists the fifteen kinds in this order.
  ASSERT_EQ(std::size(kMarkerKindItems), std::size(kinds));
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    SCOPED_TRACE(kinds[i].text);
    EXPECT_STREQ(kMarkerKindItems[i], kinds[i].text);
    // MarkerKindOf and MarkerKindName must invert each other for every kind.
    EXPECT_EQ(MarkerKindOf(kinds[i].text), kinds[i].kind);
    EXPECT_EQ(MarkerKindName(kinds[i].kind), kinds[i].text);
    EXPECT_EQ(MarkerField(kinds[i].kind), kinds[i].field);
  }
  // Lookup is exact, so a different case, a trailing space or a partial name finds no kind.
  EXPECT_FALSE(MarkerKindOf("intro begin").has_value());
  EXPECT_FALSE(MarkerKindOf("Intro begin ").has_value());
  EXPECT_FALSE(MarkerKindOf("Continue").has_value());
}

}  // namespace
