// The record list and the record form: showing a record, the unsaved
// questions, a new record, deleting, sorting, searching and the sleeve.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/record_actions.h"
#include "collection/record_form.h"
#include "collection/record_saving.h"
#include "collection_fixture.h"
#include "common/app_folder.h"
#include "platform/gui/gui.h"

using namespace collection;
namespace fs = std::filesystem;

namespace {

std::string Text(int gadget) { return gui::GetGadgetText(gadget); }

class ActionsTest : public CollectionTest {
 protected:
  // Three songs: ids 1..3 in rows 0..2, row 0 shown after the start.
  void StartWithThree() {
    Song a = SongOf("Alpha", "One", "a.mp3");
    a["genre"] = "Techno";
    a["bpm"] = "130";
    a["year"] = "1951";
    a["catno"] = "B-2";
    Song b = SongOf("Charlie", "Two", "b.mp3");
    b["genre"] = "House";
    b["bpm"] = "128.5";
    b["year"] = "1950";
    b["catno"] = "C-1";
    Song c = SongOf("Bravo", "Three", "c.mp3");
    c["genre"] = "Deep house";
    c["bpm"] = "95";
    c["year"] = "2001";
    c["catno"] = "A-3";
    AddSongs({a, b, c});
    ASSERT_TRUE(Start());
    ASSERT_EQ(gui::GetGadgetState(kRecordList), 0);
  }
};

TEST_F(ActionsTest, ShowRecordFillsTheFormFromItsRow) {
  Song s = SongOf("Track", "", "House\\\\Track.mp3");
  s["introstart"] = "01.02.3456";
  s["introend"] = "1.02.345";
  s["breakstart"] = "";
  s["breakend"] = "03:36.000";
  s["introprefix"] = "";
  s["introlooprepeat"] = "0";
  s["breaklooprepeat"] = "5";
  s["bpm"] = "127.654";
  s["introbass"] = "1";
  s["breakfade"] = "1";
  AddSongs({s});
  ASSERT_TRUE(Start());
  const std::pair<int, std::string> fields[] = {
      {kIntroStartField, "01.02.345"},  // ten characters lose their last decimal
      {kIntroEndField, "01.02.345"},
      {kBreakStartField, "000000000"},
      {kBreakEndField, "03.36.000"},
      {kIntroPrefixField, ""},
      {kIntroLoopRepeatField, "1"},
      {kBreakLoopRepeatField, "5"},
      {kBpmField, "127.65"},
      {kArtistField, ""},  // the file name standing in for an artist
      {kYearField, "0"},
  };
  for (const auto& [gadget, text] : fields) EXPECT_EQ(Text(gadget), text) << gadget;
  EXPECT_EQ(gui::GetGadgetState(kIntroBassCheck), 1);
  EXPECT_EQ(gui::GetGadgetState(kBreakFadeCheck), 1);
  EXPECT_EQ(gui::GetGadgetState(kIntroFadeCheck), 0);
  EXPECT_EQ(gui::GetGadgetToolTip(kFileField), musicRoot_ + "House\\Track.mp3");
  EXPECT_FALSE(NewRecordMode);
  EXPECT_FALSE(RecordLoading);
  EXPECT_TRUE(gui::IsGadgetDisabled(kSaveButton));
}

TEST_F(ActionsTest, ARecordGoneFromTheTableShowsEmptyValues) {
  StartWithThree();
  {
    os::SqliteDb other;
    ASSERT_TRUE(other.Open(database_, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(other.Exec("DELETE FROM music WHERE id=2"));
  }
  UserSelects(1);
  EXPECT_EQ(Text(kArtistField), "");
  EXPECT_EQ(Text(kGenreField), "");
  EXPECT_EQ(Text(kIntroStartField), "000000000");
  EXPECT_EQ(Text(kBreakLoopRepeatField), "1");
  EXPECT_EQ(Text(kFileField), musicRoot_);
}

TEST_F(ActionsTest, ARecordThatCannotBeReadKeepsTheFormAndNoSaveOverwritesIt) {
  struct Case {
    const char* name;
    std::function<void()> before;  // the form's state before the failed read
    std::function<void()> load;    // what asks for record 2 (or 3, for find)
    int64_t rowAfter;              // the row selected again: the form's record, none for a new one
  };
  const Case cases[] = {
      {"list change", [] {}, [this] { UserSelects(1); }, 0},
      {"list change, edits kept",
       [this] {
         gui::SetGadgetText(kTitleField, "Edited");
         Answers({"yes"});
       },
       [this] { UserSelects(1); }, 0},
      {"find",
       [] { gui::SetGadgetText(kSearchField, "Bravo"); },
       [] { FindRecord(); }, 0},
      {"new record", [] { NewRecord(); }, [this] { UserSelects(1); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table, and no row remembered from the previous case's close.
    std::filesystem::remove(database_);
    std::filesystem::remove(dir_ / "data" / "settings.txt");
    Answers({});
    StartWithThree();
    c.before();
    const std::string form = RecordSnapshot(), saved = SavedSnapshot;
    const bool newMode = NewRecordMode;
    const auto list = ListRows();
    const auto stored2 = StoredRow(2), stored3 = StoredRow(3);

    // Another program holds the write lock; the editor gives up at once
    // instead of after its usual wait.
    sqlite3_busy_timeout(EditorDb().Handle(), 0);
    {
      os::SqliteDb other;
      ASSERT_TRUE(other.Open(database_, os::DbOpenMode::kReadWrite));
      ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
      c.load();
      ASSERT_TRUE(other.Exec("ROLLBACK"));
    }
    ASSERT_FALSE(Dialogs().empty());
    EXPECT_EQ(Dialogs().back(),
              "error\tError\tThe record could not be read.\\rThe database is locked by another program.\tcancel");
    EXPECT_EQ(RecordSnapshot(), form);
    EXPECT_EQ(SavedSnapshot, saved);
    EXPECT_EQ(NewRecordMode, newMode);
    EXPECT_FALSE(RecordLoading);
    EXPECT_EQ(gui::GetGadgetState(kRecordList), c.rowAfter);
    EXPECT_EQ(LastListRow, c.rowAfter);
    EXPECT_EQ(ListRows(), list);

    // Saving now writes the form into the record it came from, never into
    // the one that could not be read.
    if (!newMode) {
      gui::SetGadgetText(kTitleField, "Saved");
      EXPECT_EQ(SaveRecord(), "");
      EXPECT_EQ(StoredRow(1).at("title"), "text:Saved");
    }
    EXPECT_EQ(StoredRow(2), stored2);
    EXPECT_EQ(StoredRow(3), stored3);

    // The lock gone, choosing the row again loads its record.
    Answers({"yes"});
    UserSelects(1);
    EXPECT_EQ(Text(kArtistField), "Charlie");
    EXPECT_EQ(Text(kGenreField), "House");
    EXPECT_EQ(LastListRow, 1);

    CloseCollection(AudioStart::kSkip);
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  }
}

TEST_F(ActionsTest, UnsavedQuestionsAnsweredNoKeepEverything) {
  struct Case {
    const char* action;
    std::function<void()> run;
    const char* question;
  };
  const Case cases[] = {
      {"list change", [this] { UserSelects(2); },
       "This record has not yet been saved. Do you really want to view another record?"},
      {"add", [] { NewRecord(); }, "This record has not yet been saved. Do you really want to add another record?"},
      {"sort",
       [] {
         gui::SetGadgetState(kOrderCombo, 1);
         SortRecordList();
       },
       "This record has not yet been saved. Do you really want to sort the list?"},
      {"find",
       [] {
         gui::SetGadgetText(kSearchField, "Bravo");
         FindRecord();
       },
       "This record has not yet been saved. Do you really want to search?"},
      {"quit",
       [] {
         gui::PostEvent(gui::kEventCloseWindow, kCollectionWindow);
         const int event = gui::WaitEvent(1000);
         ASSERT_EQ(event, gui::kEventCloseWindow);
         EXPECT_TRUE(HandleCollectionEvent(event));  // the loop goes on
       },
       "This record has not yet been saved. Do you really want to quit?"},
  };
  StartWithThree();
  const auto list = ListRows();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    gui::SetGadgetText(kArtistField, "Edited");
    Answers({"no"});
    const size_t shown = Dialogs().size();
    c.run();
    ASSERT_EQ(Dialogs().size(), shown + 1);
    EXPECT_EQ(Dialogs().back(), std::string("warning-yesno\tRecord data unsaved\t") + c.question + "\tno");
    EXPECT_EQ(Text(kArtistField), "Edited");
    EXPECT_EQ(gui::GetGadgetState(kRecordList), 0);
    EXPECT_FALSE(NewRecordMode);
    EXPECT_EQ(ListRows(), list);
  }
  // Yes goes on: the list change loads the other row.
  Answers({"yes"});
  UserSelects(2);
  EXPECT_EQ(Text(kArtistField), "Bravo");
  EXPECT_EQ(LastListRow, 2);
  // A saved form closes without a question.
  const size_t shown = Dialogs().size();
  gui::PostEvent(gui::kEventCloseWindow, kCollectionWindow);
  EXPECT_FALSE(HandleCollectionEvent(gui::WaitEvent(1000)));
  EXPECT_EQ(Dialogs().size(), shown);
}

TEST_F(ActionsTest, AClickOnAnyRowButTheFormsLoadsIt) {
  AddSongs({SongOf("A0", "T", "0.mp3"), SongOf("A1", "T", "1.mp3"), SongOf("A2", "T", "2.mp3")});
  std::ofstream(dir_ / "data" / "settings.txt") << "\xEF\xBB\xBF\r\n[Collection]\r\nLastItem = 2\r\n";
  ASSERT_TRUE(Start());
  ASSERT_EQ(Text(kArtistField), "A2");
  // The row shown at start-up is the form's row; row 0 is just another row.
  EXPECT_EQ(LastListRow, 2);
  UserSelects(0);
  EXPECT_EQ(Text(kArtistField), "A0");
  EXPECT_EQ(LastListRow, 0);
  UserSelects(1);
  EXPECT_EQ(Text(kArtistField), "A1");
  // A program's own selection and other event types load nothing.
  gui::SetGadgetState(kRecordList, 2);
  OnRecordListChange(gui::kTypeLeftDoubleClick);
  EXPECT_EQ(Text(kArtistField), "A1");
  // A change that leaves no row selected loads nothing and shows the form's
  // row again, also with unsaved changes (nothing is asked).
  gui::SetGadgetText(kTitleField, "Edited");
  UserSelects(-1);
  EXPECT_EQ(Text(kArtistField), "A1");
  EXPECT_EQ(Text(kTitleField), "Edited");
  EXPECT_EQ(gui::GetGadgetState(kRecordList), 1);
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(ActionsTest, AnUnsavedNewRecordIsNotDroppedByAClick) {
  AddSongs({SongOf("Only", "T", "0.mp3")});
  ASSERT_TRUE(Start());
  NewRecord();
  EXPECT_TRUE(NewRecordMode);
  EXPECT_EQ(gui::GetGadgetState(kRecordList), -1);
  EXPECT_EQ(Text(kArtistField), "");
  for (int g : {kSaveButton, kAddRecordButton, kDeleteRecordButton, kPlayButton, kTestTransitionsButton})
    EXPECT_TRUE(gui::IsGadgetDisabled(g)) << g;
  gui::SetGadgetText(kArtistField, "New one");
  Answers({"no"});
  // The single row is not the form's: the click counts.
  EXPECT_EQ(LastListRow, -1);
  UserSelects(0);
  EXPECT_EQ(Dialogs().back(),
            "warning-yesno\tRecord data unsaved\tThis record has not yet been saved. Do you really want to view "
            "another record?\tno");
  EXPECT_TRUE(NewRecordMode);
  EXPECT_EQ(gui::GetGadgetState(kRecordList), -1);
  EXPECT_EQ(Text(kArtistField), "New one");
}

TEST_F(ActionsTest, DeleteWithoutSelectionAndTheLastRecord) {
  StartWithThree();
  DeleteRecord();
  EXPECT_EQ(ListRows().size(), 2u);
  EXPECT_EQ(CountRows(), 2);
  EXPECT_EQ(gui::GetGadgetState(kRecordList), -1);
  // The form keeps the deleted record until another is chosen.
  EXPECT_EQ(Text(kArtistField), "Alpha");
  EXPECT_FALSE(NewRecordMode);
  // No row selected: nothing changes.
  DeleteRecord();
  EXPECT_EQ(ListRows().size(), 2u);
  EXPECT_EQ(CountRows(), 2);
  EXPECT_EQ(Text(kRecordCountLabel), "2 Records");
  EXPECT_TRUE(Dialogs().empty());
  // Down to the last one.
  UserSelects(1);
  DeleteRecord();
  UserSelects(0);
  EXPECT_EQ(Text(kArtistField), "Charlie");
  DeleteRecord();
  EXPECT_TRUE(ListRows().empty());
  EXPECT_EQ(CountRows(), 0);
  EXPECT_EQ(Text(kRecordCountLabel), "0 Records");
  EXPECT_TRUE(NewRecordMode);
  EXPECT_EQ(Text(kArtistField), "");
  for (int g : {kAddRecordButton, kDeleteRecordButton, kFindButton, kOrderCombo})
    EXPECT_TRUE(gui::IsGadgetDisabled(g)) << g;
}

TEST_F(ActionsTest, SortByEachColumn) {
  StartWithThree();
  struct Case {
    int item;
    std::vector<std::string> ids;
  };
  const Case cases[] = {{0, {"1", "2", "3"}}, {1, {"1", "3", "2"}}, {2, {"1", "3", "2"}},
                        {4, {"3", "1", "2"}}, {6, {"2", "1", "3"}}, {7, {"3", "2", "1"}},
                        {8, {"3", "2", "1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    gui::SetGadgetState(kOrderCombo, c.item);
    SortRecordList();
    std::vector<std::string> ids;
    for (int r = 0; r < gui::CountGadgetItems(kRecordList); ++r) ids.push_back(gui::GetGadgetItemText(kRecordList, r, 0));
    EXPECT_EQ(ids, c.ids);
    // The selected row stays and shows the record now there.
    EXPECT_EQ(gui::GetGadgetState(kRecordList), 0);
    EXPECT_EQ(Text(kArtistField), gui::GetGadgetItemText(kRecordList, 0, 1));
  }
  // After a sort a year up to 1950 is not listed.
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"3|Bravo|Three||A-3||2001|Deep house|095.00",
                                                  "2|Charlie|Two||C-1|||House|128.50",
                                                  "1|Alpha|One||B-2||1951|Techno|130.00"}));
  // A sort orders the rows the list holds: it reads nothing, so a row that
  // another program added meanwhile comes at the next start.
  AddSongs({SongOf("Delta", "Four", "d.mp3")});
  gui::SetGadgetState(kOrderCombo, 0);
  SortRecordList();
  EXPECT_EQ(ListRows().size(), 3u);
  EXPECT_EQ(Text(kRecordCountLabel), "3 Records");
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(ActionsTest, FindWrapsAroundAndSaysWhenNothingMatches) {
  StartWithThree();
  struct Step {
    const char* text;
    int64_t row;  // expected selected row afterwards
  };
  // HOUSE matches rows 1 (House) and 2 (Deep house), then wraps to 1;
  // 128.5 finds the listed 128.50; an empty text does nothing.
  const Step steps[] = {{"HOUSE", 1}, {"HOUSE", 2}, {"HOUSE", 1}, {" 128.5 ", 1}, {"  ", 1}, {"alpha", 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    gui::SetGadgetText(kSearchField, s.text);
    FindRecord();
    EXPECT_EQ(gui::GetGadgetState(kRecordList), s.row);
    EXPECT_EQ(Text(kArtistField), gui::GetGadgetItemText(kRecordList, static_cast<int>(s.row), 1));
  }
  EXPECT_TRUE(Dialogs().empty());
  gui::SetGadgetText(kSearchField, "Zulu ");
  FindRecord();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"info\tNothing found\tNo match for: Zulu \tcancel"});
  EXPECT_EQ(gui::GetGadgetState(kRecordList), 0);
}

TEST_F(ActionsTest, FindIgnoresCaseBeyondAscii) {
  Song a = SongOf("Zoë", "Été", "a.mp3");
  AddSongs({SongOf("Other", "T", "o.mp3"), a});
  ASSERT_TRUE(Start());
  for (const char* text : {"ÉTÉ", "ZOË", "été"}) {
    SCOPED_TRACE(text);
    gui::SetGadgetState(kRecordList, 0);
    gui::SetGadgetText(kSearchField, text);
    FindRecord();
    EXPECT_EQ(gui::GetGadgetState(kRecordList), 1);
  }
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(ActionsTest, SleevePicturesFromTheSleevesRootOnly) {
  AddSongs({SongOf("A", "T", "a.mp3")});
  ASSERT_TRUE(Start());
  std::ofstream(sleeves_ / "not a picture.jpg") << "text";
  const std::string inside = sleevesRoot_ + "not a picture.jpg";
  const std::string refused = "Sleeves path not found\tPlease select a file from your sleeves root path " + sleevesRoot_;
  struct Case {
    std::string chosen;
    bool accepted;
  };
  const Case cases[] = {
      {"", false},                                               // cancelled
      {ToBackslashes((dir_ / "elsewhere.jpg").string()), false},  // outside
      {"\\other" + sleevesRoot_ + "x.jpg", false},                // the root in the middle
      {inside, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    Answers({c.chosen.empty() ? "cancel" : c.chosen});
    ChooseSleeve();
    EXPECT_EQ(Text(kSleeveField), c.accepted ? inside : "");
    if (!c.chosen.empty() && !c.accepted) {
      EXPECT_EQ(Dialogs().back(), "warning\t" + refused + "\tcancel");
    }
  }
  EXPECT_EQ(gui::GetGadgetToolTip(kSleeveField), inside);
  EXPECT_TRUE(FormIsUnsaved());
  ASSERT_EQ(SaveRecord(), "");
  EXPECT_EQ(StoredRow(1).at("sleeve"), "text:not a picture.jpg");
}

}  // namespace
