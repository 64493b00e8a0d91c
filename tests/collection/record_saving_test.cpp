// Saving the record form: the exact stored rows of an INSERT and an UPDATE,
// the list cells after each, a record shown and saved again, and the boxes
// of refused and failed saves.
#include <sqlite3.h>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/record_actions.h"
#include "collection/record_form.h"
#include "collection/record_saving.h"
#include "collection_fixture.h"
#include "platform/gui/gui.h"

using namespace collection;

namespace {

void Set(int gadget, const std::string& text) { gui::SetGadgetText(gadget, text); }

// FilledRow: the stored row of the record FillNewRecord enters.
std::map<std::string, std::string> FilledRow(int64_t id) {
  return {
      {"id", "integer:" + std::to_string(id)},
      {"artist", "text:O'Brien"},
      {"title", "text:Tab\\there"},
      {"bpm", "real:95.3000030518"},
      {"introprefix", "text:"},
      {"introfade", "integer:1"},
      {"introstart", "text:01.02.3456"},
      {"introend", "text:01.18.3456"},
      {"introbeatlist", "text:01.02.3456\\r\\n01.02.9000"},
      {"introbass", "integer:0"},
      {"introvocal", "integer:1"},
      {"intromelody", "integer:0"},
      {"introbeats", "integer:0"},
      {"breakfade", "integer:0"},
      {"breakstart", "text:03.20.0000"},
      {"breakend", "text:03.56.0000"},
      {"breakbeatlist", "text:"},
      {"breakbass", "integer:0"},
      {"breakvocal", "integer:0"},
      {"breakmelody", "integer:0"},
      {"breakbeats", "integer:1"},
      {"genre", "text:House"},
      {"filename", "text:House\\\\a.mp3"},
      {"sleeve", "text:"},
      {"year", "integer:1950"},
      {"label", "text:Label \\\"X\\\""},
      {"catno", "text:C\\\\1"},
      {"country", "text:NL"},
      {"breakmute", "text:00:01.5000"},
      {"breakcontinue", "text:00:00.2500"},
      {"introloopstart", "text:01.10.0000"},
      {"introloopend", "text:01.12.0000"},
      {"breakloopstart", "text:"},
      {"breakloopend", "text:"},
      {"introlooprepeat", "integer:9"},
      {"breaklooprepeat", "integer:0"},
      {"skipstart", "text:02.00.0000"},
      {"skipend", "text:02.30.0000"},
  };
}

class SavingTest : public CollectionTest {
 protected:
  // FillNewRecord: a new record as a user enters it, with blanks to trim,
  // markers typed with ':' and texts that need the escape. Both sections
  // last longer than 32 beats at 60 BPM (34 s with the loop's repeats, 36 s),
  // so the BPM saved is the record's own.
  void FillNewRecord() {
    Set(kFileField, musicRoot_ + "House\\a.mp3");
    Set(kArtistField, " O'Brien ");
    Set(kTitleField, "Tab\there");
    Set(kGenreField, "House");
    Set(kYearField, "1950");
    Set(kRecordLabelField, "Label \"X\"");
    Set(kCatNoField, "C\\1");
    Set(kCountryField, "NL");
    Set(kIntroPrefixField, "");
    Set(kIntroStartField, " 01:02.3456 ");
    Set(kIntroEndField, "01:18.3456");
    Set(kBreakStartField, "03:20.0000");
    Set(kBreakEndField, "03:56.0000");
    Set(kBreakMuteField, "00:01.5000");
    Set(kBreakContinueField, "00:00.2500");
    Set(kIntroLoopStartField, "01:10.0000");
    Set(kIntroLoopEndField, "01:12.0000");
    Set(kIntroLoopRepeatField, "9");
    Set(kBreakLoopRepeatField, "");
    Set(kSkipStartField, "02:00.0000");
    Set(kSkipEndField, "02:30.0000");
    Set(kIntroBeatListEditor, "01.02.3456\r\n01.02.9000");
    for (int g : {kIntroFadeCheck, kIntroBassCheck, kIntroMelodyCheck, kIntroVocalCheck, kIntroBeatsCheck,
                  kBreakFadeCheck, kBreakBassCheck, kBreakMelodyCheck, kBreakVocalCheck, kBreakBeatsCheck})
      gui::SetGadgetState(g, g == kIntroFadeCheck || g == kIntroVocalCheck || g == kBreakBeatsCheck);
    Set(kBpmField, "");
    RecordBpm = 95.3f;
  }
};

TEST_F(SavingTest, InsertStoresTheExactRowAndListsIt) {
  ASSERT_TRUE(Start());
  FillNewRecord();
  EXPECT_EQ(SaveRecord(), "");
  EXPECT_EQ(StoredRow(1), FilledRow(1));

  // The trimmed and converted texts stay in the form; it counts as saved.
  EXPECT_EQ(gui::GetGadgetText(kArtistField), "O'Brien");
  EXPECT_EQ(gui::GetGadgetText(kIntroStartField), "01.02.3456");
  EXPECT_EQ(gui::GetGadgetText(kBpmField), "95.30");
  EXPECT_FALSE(FormIsUnsaved());
  EXPECT_FALSE(NewRecordMode);
  EXPECT_EQ(ListRows(), std::vector<std::string>{"1|O'Brien|Tab\there|Label \"X\"|C\\1|NL|1950|House|095.30"});
  EXPECT_EQ(gui::GetGadgetState(kRecordList), 0);
  EXPECT_EQ(gui::GetGadgetText(kRecordCountLabel), "1 Records");
  EXPECT_FALSE(gui::IsGadgetDisabled(kAddRecordButton));
  EXPECT_FALSE(gui::IsGadgetDisabled(kDeleteRecordButton));
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(SavingTest, BpmTextFormsAndTheNewIdOfTheInsert) {
  // Each new row is listed under the id the database gave it, after the
  // rows already stored.
  AddSongs({SongOf("A", "T", "a.mp3"), SongOf("B", "T", "b.mp3")});
  ASSERT_TRUE(Start());
  struct Case {
    float bpm;
    const char* literal;  // the number text the statement form writes
    const char* type;
    const char* cell;
  };
  const Case cases[] = {{128.0f, "128", "integer", "128.00"},
                        {127.5f, "127.5", "real", "127.50"},
                        {127.65f, "127.6500015259", "real", "127.65"},
                        {0.0f, "0", "integer", "000.00"}};
  int64_t id = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    NewRecord();
    FillNewRecord();
    RecordBpm = c.bpm;
    ASSERT_EQ(SaveRecord(), "");
    ++id;
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kReadOnly));
    os::SqliteStatement st;
    ASSERT_TRUE(st.Prepare(db, std::string("SELECT typeof(bpm), bpm = ") + c.literal + " FROM music WHERE id=?"));
    st.BindInt64(1, id);
    ASSERT_EQ(st.Step(), os::StepResult::kRow);
    EXPECT_EQ(st.ColumnText(0), c.type);
    EXPECT_EQ(st.ColumnInt64(1), 1);
    EXPECT_EQ(gui::GetGadgetItemText(kRecordList, gui::GetGadgetState(kRecordList), 0), std::to_string(id));
    EXPECT_EQ(gui::GetGadgetItemText(kRecordList, gui::GetGadgetState(kRecordList), 8), c.cell);
  }
}

TEST_F(SavingTest, UpdateStoresTheExactRow) {
  AddSongs({SongOf("A", "T", "b.mp3"), SongOf("B", "T", "b.mp3")});
  ASSERT_TRUE(Start());
  UserSelects(1);
  ASSERT_EQ(gui::GetGadgetText(kArtistField), "B");
  FillNewRecord();
  EXPECT_EQ(SaveRecord(), "");
  EXPECT_EQ(StoredRow(2), FilledRow(2));
  EXPECT_EQ(StoredRow(1).at("artist"), "text:A");
  EXPECT_EQ(ListRows()[1], "2|O'Brien|Tab\there|Label \"X\"|C\\1|NL||House|095.30");
  EXPECT_FALSE(FormIsUnsaved());
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(SavingTest, InsertWithoutArtistAndTitleListsTheFileName) {
  ASSERT_TRUE(Start());
  FillNewRecord();
  Set(kArtistField, "  ");
  Set(kTitleField, "");
  Set(kYearField, "1951");
  ASSERT_EQ(SaveRecord(), "");
  EXPECT_EQ(ListRows(), std::vector<std::string>{"1|a||Label \"X\"|C\\1|NL|1951|House|095.30"});
  EXPECT_EQ(StoredRow(1).at("artist"), "text:");
  EXPECT_EQ(StoredRow(1).at("title"), "text:");
}

TEST_F(SavingTest, UpdateStoresTheFormAndRewritesTheListRow) {
  AddSongs({SongOf("A", "T", "House\\\\a.mp3"), SongOf("B", "T", "b.mp3")});
  ASSERT_TRUE(Start());
  ASSERT_EQ(gui::GetGadgetState(kRecordList), 0);
  struct Case {
    const char* artist;
    const char* title;
    const char* year;
    const char* cells;
  };
  // Years up to 1950 are not listed after an update; an empty artist and
  // title list the file name. The BPM comes from the markers: 32 beats in
  // 16 s.
  const Case cases[] = {{"New artist", "New title", "1951", "1|New artist|New title||||1951||120.00"},
                        {"Another", "x", "1950", "1|Another|x||||||120.00"},
                        {" ", "", "", "1|a|||||||120.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    Set(kArtistField, c.artist);
    Set(kTitleField, c.title);
    Set(kYearField, c.year);
    ASSERT_EQ(SaveRecord(), "");
    EXPECT_EQ(ListRows()[0], c.cells);
    EXPECT_FALSE(FormIsUnsaved());
  }
  const auto row = StoredRow(1);
  EXPECT_EQ(row.at("artist"), "text:");
  EXPECT_EQ(row.at("year"), "integer:0");
  EXPECT_EQ(row.at("filename"), "text:House\\\\a.mp3");
  EXPECT_EQ(StoredRow(2).at("artist"), "text:B");
  EXPECT_EQ(CountRows(), 2);
}

TEST_F(SavingTest, ShownAndSavedAgainStoresTheSameBytes) {
  Song s = SongOf("O'Brien \\\"Jr\\\"", "Tab\\there\\\\", "House\\\\Deep\\\\a b.mp3");
  s["sleeve"] = "Covers\\\\a.jpg";
  s["genre"] = "Deep\\\\Tech";
  // Beat lists in the form the editor stores after a load (a line break,
  // stored as backslash-r, after each time), a BPM as the markers give it.
  s["introbeatlist"] = "00.10.000\\r00.10.500\\r";
  s["breakbeatlist"] = "03.20.000\\r03.20.500\\r";
  s["bpm"] = "120";
  s["breakmute"] = "00:01.500";
  s["introlooprepeat"] = "3";
  s["breaklooprepeat"] = "2";
  s["year"] = "1999";
  AddSongs({s});
  ASSERT_TRUE(Start());
  const auto before = StoredRow(1);
  EXPECT_EQ(gui::GetGadgetText(kArtistField), "O'Brien \"Jr\"");
  EXPECT_EQ(gui::GetGadgetText(kFileField), musicRoot_ + "House\\Deep\\a b.mp3");
  EXPECT_EQ(gui::GetGadgetText(kSleeveField), sleevesRoot_ + "Covers\\a.jpg");
  EXPECT_EQ(gui::GetGadgetText(kIntroBeatListEditor), "00.10.000\r00.10.500\r");
  ASSERT_EQ(SaveRecord(), "");
  EXPECT_EQ(StoredRow(1), before);
  ASSERT_EQ(SaveRecord(), "");
  EXPECT_EQ(StoredRow(1), before);
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(SavingTest, EmptyFileIsRefusedBeforeAnythingIsWritten) {
  ASSERT_TRUE(Start());
  FillNewRecord();
  Set(kFileField, "");
  EXPECT_EQ(SaveRecord(), "- File is empty\r");
  EXPECT_EQ(Dialogs(), std::vector<std::string>{
                           "warning\tWarning\tThe following error(s) must be corrected:\\r\\r- File is empty\\r\tcancel"});
  EXPECT_EQ(CountRows(), 0);
  EXPECT_TRUE(NewRecordMode);
  EXPECT_TRUE(ListRows().empty());
  // The conversions stay in the fields.
  EXPECT_EQ(gui::GetGadgetText(kIntroStartField), "01.02.3456");
}

TEST_F(SavingTest, AFormWhoseRecordIsGoneSaysSoAndWritesNoOther) {
  for (const bool deletedHere : {false, true}) {
    SCOPED_TRACE(deletedHere);
    std::filesystem::remove(database_);
    AddSongs({SongOf("A", "T", "a.mp3"), SongOf("B", "T", "b.mp3")});
    ASSERT_TRUE(Start());
    if (deletedHere) {
      // Delete: the form keeps the record's values, with no row for them.
      DeleteRecord();
      ASSERT_EQ(gui::GetGadgetText(kArtistField), "A");
    } else {
      // Another program deleted the shown record meanwhile.
      os::SqliteDb other;
      ASSERT_TRUE(other.Open(database_, os::DbOpenMode::kReadWrite));
      ASSERT_TRUE(other.Exec("DELETE FROM music WHERE id=1"));
    }
    const auto list = ListRows();
    const auto stored = StoredRow(2);
    Set(kTitleField, "Changed");
    EXPECT_EQ(SaveRecord(), "");
    EXPECT_EQ(Dialogs().back(), "error\tError\tRecord could not be updated\tcancel");
    EXPECT_TRUE(FormIsUnsaved());
    EXPECT_EQ(ListRows(), list);
    EXPECT_EQ(StoredRow(2), stored);
    EXPECT_EQ(CountRows(), 1);
    CloseCollection(AudioStart::kSkip);
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  }
}

TEST_F(SavingTest, LockedDatabaseChangesNothing) {
  const std::string kLocked = "\\rThe database is locked by another program.\tcancel";
  // Two rows that a sort by artist would swap.
  AddSongs({SongOf("B", "T", "a.mp3"), SongOf("A", "T", "b.mp3")});
  ASSERT_TRUE(Start());
  // Another program holds the write lock; the editor gives up at once
  // instead of after its usual wait.
  sqlite3_busy_timeout(EditorDb().Handle(), 0);
  os::SqliteDb other;
  ASSERT_TRUE(other.Open(database_, os::DbOpenMode::kReadWrite));
  ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
  const auto list = ListRows();

  Set(kTitleField, "Changed");
  EXPECT_EQ(SaveRecord(), "");
  EXPECT_EQ(Dialogs().back(), "error\tError\tRecord could not be updated" + kLocked);
  EXPECT_TRUE(FormIsUnsaved());

  DeleteRecord();
  EXPECT_EQ(Dialogs().back(), "error\tError\tRecord could not be deleted" + kLocked);
  EXPECT_EQ(ListRows(), list);
  EXPECT_EQ(gui::GetGadgetText(kRecordCountLabel), "2 Records");
  EXPECT_EQ(gui::GetGadgetState(kRecordList), 0);

  Answers({"yes"});
  NewRecord();
  FillNewRecord();
  EXPECT_EQ(SaveRecord(), "");
  EXPECT_EQ(Dialogs().back(), "error\tError\tRecord could not be inserted" + kLocked);
  EXPECT_TRUE(NewRecordMode);
  EXPECT_EQ(ListRows(), list);
  EXPECT_EQ(RecordCount, 2);

  // A sort reads nothing: the list is sorted; the record now at the selected
  // row cannot be read, which its box says, and the form keeps what it holds.
  ASSERT_TRUE(other.Exec("ROLLBACK"));
  ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
  Answers({"yes"});
  gui::SetGadgetState(kRecordList, 0);
  gui::SetGadgetState(kOrderCombo, 1);
  const std::string form = RecordSnapshot();
  SortRecordList();
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"2|A|T||||||124.00", "1|B|T||||||124.00"}));
  EXPECT_EQ(Dialogs().back(), "error\tError\tThe record could not be read." + kLocked);
  EXPECT_EQ(RecordSnapshot(), form);
  EXPECT_EQ(RecordCount, 2);

  ASSERT_TRUE(other.Exec("ROLLBACK"));
  EXPECT_EQ(CountRows(), 2);
  EXPECT_EQ(StoredRow(1).at("title"), "text:T");
}

}  // namespace
