// A song marked completely at the cursor, saved, shown again and saved again.
#include <map>
#include <string>

#include "collection/beat_list_text.h"
#include "collection/collection_state.h"
#include "collection/collection_waveview.h"
#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_rules.h"
#include "collection/record_actions.h"
#include "collection/record_saving.h"
#include "collection/song_markers.h"
#include "common/sql_text.h"
#include "common/time_text.h"
#include "marker_fixture.h"
#include "platform/gui/gui.h"

using namespace collection;

namespace {

// Stored: a column's text without its "type:" prefix.
std::string Stored(const std::map<std::string, std::string>& row, const std::string& column) {
  const std::string& v = row.at(column);
  return v.substr(v.find(':') + 1);
}

// Beats: the times of a stored beat list, whatever its separators.
std::vector<double> Beats(const std::string& stored) {
  const std::string editor = BeatListToEditor(stored);
  std::vector<double> out;
  for (std::int64_t j = 1; j <= BeatCount(editor); ++j) out.push_back(ParseTime(BeatAt(editor, j)));
  return out;
}

TEST_F(MarkerTest, AMarkedSongSavedShownAndSavedAgainKeepsItsMarkers) {
  StartWithSong(300.0);
  NewRecord();
  gui::SetGadgetText(kFileField, musicRoot_ + "House\\song.wav");
  LoadWaveform(musicRoot_ + "House\\song.wav");
  Set(kArtistField, "Marked");
  Set(kBpmField, "128.00");
  AddAt("Intro begin", "00:10.0000");  // the intro end follows 32 beats later
  AddAt("Intro prestart", "00:08.0000");
  AddAt("Intro loop begin", "00:17.5000");
  AddAt("Intro loop end", "00:21.2500");
  for (const char* t : {"00:10.5000", "00:11.0000", "00:11.4690"}) AddAt("Intro beat", t);
  AddAt("Break end", "03:15.0000");  // the break begin follows 32 beats earlier
  AddAt("Break mute", "03:14.0000");
  AddAt("Break continue", "03:16.5000");
  AddAt("Break beat", "03:00.5000");
  AddAt("Skip begin", "01:00.0000");
  AddAt("Skip end", "02:00.0000");
  Answers({"4"});
  AskLoopRepeat("intro", kIntroLoopRepeatField);
  EXPECT_EQ(Text(kIntroEndField), "00:25.0000");
  EXPECT_EQ(Text(kBreakStartField), "03:00.0000");
  EXPECT_EQ(Text(kBpmField), "96.00");  // the intro with its loop 64, the break 128
  EXPECT_TRUE(Enabled(kTestTransitionsButton));

  ASSERT_EQ(SaveRecord(), "");
  const auto first = StoredRow(2);
  EXPECT_EQ(Stored(first, "introstart"), "00.10.0000");
  EXPECT_EQ(Stored(first, "introprefix"), "00.02.0000");
  EXPECT_EQ(Stored(first, "breakmute"), "00:01.0000");
  EXPECT_EQ(Stored(first, "breakcontinue"), "00:01.5000");
  EXPECT_EQ(Stored(first, "introlooprepeat"), "4");
  EXPECT_EQ(Stored(first, "introbeatlist"), "00:10.5000\\n00:11.0000\\n00:11.4690\\n");
  EXPECT_EQ(Stored(first, "bpm"), "96");

  UserSelects(0);
  UserSelects(1);
  ASSERT_EQ(SaveRecord(), "");
  const auto second = StoredRow(2);
  UserSelects(0);
  UserSelects(1);
  ASSERT_EQ(SaveRecord(), "");
  EXPECT_EQ(StoredRow(2), second);  // from the first load on, byte for byte

  // The first load shows the section markers and the prestart with nine
  // characters, a beat list with line breaks of its own and a repeat count of
  // at least 1 (the break has no loop here); every time stays where it was.
  for (const auto& [column, value] : first) {
    if (column == "introbeatlist" || column == "breakbeatlist") {
      EXPECT_EQ(Beats(Stored(second, column)), Beats(Stored(first, column))) << column;
      EXPECT_EQ(Stored(second, column), EscapeSqlText(BeatListToEditor(Stored(first, column)))) << column;
    } else if (column == "introstart" || column == "introend" || column == "breakstart" || column == "breakend" ||
               column == "introprefix") {
      EXPECT_EQ(Stored(second, column), Stored(first, column).substr(0, 9)) << column;
      EXPECT_EQ(ParseTime(Stored(second, column)), ParseTime(Stored(first, column))) << column;
    } else if (column == "breaklooprepeat") {
      EXPECT_EQ(value, "integer:0");
      EXPECT_EQ(second.at(column), "integer:1");
    } else {
      EXPECT_EQ(second.at(column), value) << column;
    }
  }
  EXPECT_EQ(Dialogs().size(), 1u);  // the repeat count's requester alone
}

}  // namespace
