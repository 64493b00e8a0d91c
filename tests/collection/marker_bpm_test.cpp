// The BPM from the marked sections and the loop repeat count asked of the user.
#include <map>
#include <vector>

#include "collection/collection_state.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/song_markers.h"
#include "marker_fixture.h"
#include "platform/gui/gui.h"
#include "tests/common/locale_restore.h"

using namespace collection;

namespace {

TEST_F(MarkerTest, BpmFromTheSectionsWithTheirLoops) {
  // Each case sets these gadget texts and the BPM field, puts recordBpm into RecordBpm, and
  // expects `expected` from BpmFromMarkers.
  struct Case {
    std::map<int, std::string> fields;
    const char* bpmField;
    float recordBpm;
    float expected;
  };
  const std::map<int, std::string> intro128 = {{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:25.0000"}};
  // The numbers fit 32 beats per section: 15 s give 32 × 60 / 15 = 128. Four loop passes of 3.75 s
  // make 30 s and 64 BPM, even with dots in place of colons. A 14.7692 s break gives 130, and with
  // the intro they average 129. A 48 s intro counts as none, so the field is used (140.25) or, for
  // 175, RecordBpm. A field of 1e999, beyond float range, falls back to RecordBpm's 0.
  const std::vector<Case> cases = {
      {intro128, "", 0.0f, 128.0f},
      {{{kIntroStartField, "00.10.0000"}, {kIntroEndField, "00.25.0000"}, {kIntroLoopStartField, "00:17.5000"},
        {kIntroLoopEndField, "00:21.2500"}, {kIntroLoopRepeatField, "4"}},
       "",
       0.0f,
       64.0f},
      // A loop without a repeat count plays no extra pass.
      {{{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:25.0000"}, {kIntroLoopStartField, "00:17.5000"},
        {kIntroLoopEndField, "00:21.2500"}},
       "",
       0.0f,
       128.0f},
      // A loop needs both its markers to count.
      {{{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:25.0000"}, {kIntroLoopStartField, "00:17.5000"},
        {kIntroLoopRepeatField, "4"}},
       "",
       0.0f,
       128.0f},
      {{{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:25.0000"}, {kBreakStartField, "03:00.0000"},
        {kBreakEndField, "03:14.7692"}},
       "",
       0.0f,
       129.0f},
      {{{kBreakStartField, "03:00.0000"}, {kBreakEndField, "03:14.7692"}}, "99", 0.0f, 130.0f},
      // The window includes its bounds: 32 s give 60, 32.1 s are ignored.
      {{{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:42.0000"}}, "", 0.0f, 60.0f},
      {{{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:42.1000"}}, "125.5", 0.0f, 125.5f},
      // An intro of 48 s (40 BPM) counts as none: the field, else the record's BPM.
      {{{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:58.0000"}}, "140.25", 120.0f, 140.25f},
      {{{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:58.0000"}}, "175", 120.0f, 120.0f},
      {{{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:58.0000"}}, "", 120.0f, 120.0f},
      {{}, "", 45.0f, 45.0f},  // RecordBpm whatever it holds
      // Section ends in the wrong order give no BPM of their own.
      {{{kIntroStartField, "00:25.0000"}, {kIntroEndField, "00:10.0000"}}, "", 0.0f, 0.0f},
      {{{kIntroStartField, "00:10.0000"}, {kIntroEndField, "00:10.0000"}}, "1e999", 0.0f, 0.0f},
  };
  // A 300 s song, so that all the marker times used lie inside it.
  StartWithSong(300.0);
  for (const Case& c : cases) {
    // Cleared for every case, so no field of an earlier case carries over.
    ClearMarkers();
    for (const auto& [g, t] : c.fields) Set(g, t);
    // Set even when it is empty, so the previous case's value is replaced.
    Set(kBpmField, c.bpmField);
    RecordBpm = c.recordBpm;
    // Compared with 0.01 tolerance, since 14.7692 s give about 130.0002.
    EXPECT_NEAR(BpmFromMarkers(), c.expected, 0.01f) << "BPM field " << c.bpmField << ", " << c.fields.size()
                                                    << " fields";
  }
}

TEST_F(MarkerTest, TheBpmFieldReadsAndWritesAPointWhateverTheLocale) {
  StartWithSong(300.0);
  LocaleRestore restore;
  // std::locale throws runtime_error when the named locale isn't installed, and the test is then
  // skipped.
  try {
    std::locale::global(std::locale("de_DE.UTF-8"));
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "no German locale here";
  }
  // Sets the C library's locale too, so C number parsing and formatting also see the decimal
  // comma.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  Set(kBpmField, "127.5");
  RecordBpm = 0.0f;
  EXPECT_EQ(BpmFromMarkers(), 127.5f);
  Set(kBpmField, "127,5");  // no decimal comma: 127
  EXPECT_EQ(BpmFromMarkers(), 127.0f);
  Set(kIntroStartField, "00:10.0000");
  Set(kIntroEndField, "00:25.3000");
  // 10 to 25.3 s are 15.3 s, and 32 × 60 / 15.3 = 125.490…, written with a point despite the
  // locale.
  AddAt("Intro loop begin", "00:12.0000");  // refreshes the field from the markers
  EXPECT_EQ(Text(kBpmField), "125.49");
}

TEST(LoopRepeat, AnswersGiveCountsFromOneTo31) {
  // An answer is either a count or "a,b" beat counts. The cases fit (32 − a) / b truncated, e.g.
  // 16,4 gives 4 and 8,8 gives 3. Results are clamped to 1..31, so 0,1 gives 31 and 40 gives 31.
  // Non-numbers give 1. A third value is ignored. Blank answers, b = 0 and a missing b give
  // nothing.
  struct Case {
    const char* answer;
    // 0 means that no value came back, because the check compares through value_or(0).
    int count;  // 0: nothing changes
  };
  const Case cases[] = {{" 3 ", 3},   {"0", 1},     {"-2", 1},   {"40", 31},  {"24,8", 1},   {"16,4", 4},
                        {"20,8", 1},  {"0,1", 31},  {"8,8", 3},  {"", 0},     {"   ", 0},    {"24,0", 0},
                        {"24,", 0},   {"x", 1},     {"24, 8 ,5", 1}, {"99999999999999999999", 31},
                        {"-99999999999999999999,1", 31}};
  for (const Case& c : cases) {
    const auto r = LoopRepeatFromAnswer(c.answer);
    EXPECT_EQ(r.value_or(0), c.count) << '"' << c.answer << '"';
  }
}

TEST_F(MarkerTest, AskLoopRepeatStoresTheCountAndRefreshesTheBpm) {
  StartWithSong(300.0);
  Set(kIntroStartField, "00:10.0000");
  Set(kIntroEndField, "00:25.0000");
  Set(kIntroLoopStartField, "00:17.5000");
  Set(kIntroLoopEndField, "00:21.2500");
  // A repeat count of 2 is already stored, so a count of 4 afterwards shows that the answer
  // replaced it.
  Set(kIntroLoopRepeatField, "2");
  // Set to 1.00, so that a refresh of the BPM is visible.
  Set(kBpmField, "1.00");
  // The answers of three requesters: a count, a closed requester, and beat
  // counts whose loop length is 0.
  Answers({"16,4", "cancel", "24,0"});
  // 16,4 gives 4 passes: 15 s plus 4 × 3.75 s make 30 s, which gives 64 BPM.
  AskLoopRepeat("intro", kIntroLoopRepeatField);
  EXPECT_EQ(Text(kIntroLoopRepeatField), "4");
  EXPECT_EQ(Text(kBpmField), "64.00");
  Set(kBpmField, "1.00");
  // Cancelled: the count and the BPM stay as they are.
  AskLoopRepeat("intro", kIntroLoopRepeatField);
  // 24,0 gives no count, so nothing changes and no refresh happens.
  AskLoopRepeat("intro", kIntroLoopRepeatField);
  EXPECT_EQ(Text(kIntroLoopRepeatField), "4");
  EXPECT_EQ(Text(kBpmField), "1.00");

  const auto dialogs = Dialogs();
  ASSERT_EQ(dialogs.size(), 3u);
  // The logged prompt holds backslash-n pairs as two characters, not line breaks.
  EXPECT_EQ(dialogs[0],
            "input\tintro loop\tFill in how often the intro loop has to be repeated \\n\\nOr (if you don't know how "
            "to calculate this value): \\nenter the number of beats between the 'intro begin'-marker and 'intro "
            "end'-marker\\nand the number of beats between the 'intro loop begin'-marker and 'intro loop "
            "end'-marker\\n(separate the values by a comma)\t16,4");
  // 17 characters are the kind, the title and their two tabs; the last 7 are a tab and "cancel".
  EXPECT_EQ(dialogs[1].substr(0, 17), "input\tintro loop\t");
  EXPECT_EQ(dialogs[1].substr(dialogs[1].size() - 7), "\tcancel");
}

}  // namespace
