// The jingle list and form: the 255 limit, the continue point as shown, the
// exact rows that saving inserts and updates, and deleting.
#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "jingles/jingle_list.h"
#include "jingles/jingle_saving.h"
#include "jingles/jingles_startup.h"
#include "jingles/jingles_state.h"
#include "jingles/jingles_table.h"
#include "jingles/jingles_window.h"
#include "jingles_fixture.h"
#include "platform/gui/gui.h"
#include "tests/support/editor_fixture.h"

using namespace jingles;

namespace {

class JingleListTest : public JinglesTest {};

TEST_F(JingleListTest, AddWorksUpTo255Jingles) {
  std::vector<Jingle> rows(254, Jingle{"j.wav", ""});
  AddJingles(rows);
  ASSERT_TRUE(Start());
  ASSERT_EQ(RecordCount, 254);
  NewJingle();
  EXPECT_TRUE(Dialogs().empty());
  EXPECT_TRUE(NewRecordMode);
  EXPECT_EQ(Text(kFileField), "");
  EXPECT_EQ(gui::GetGadgetState(kJingleList), -1);
  for (int g : {kSaveButton, kAddJingleButton, kDeleteJingleButton, kPlayButton, kZoomInButton, kMarkerCombo})
    EXPECT_FALSE(Enabled(g)) << g;
  // The 255th jingle is saved; the next Add is refused and changes nothing.
  gui::SetGadgetText(kFileField, root_ + "j.wav");
  EXPECT_EQ(SaveJingle(), "");
  ASSERT_EQ(RecordCount, 255);
  EXPECT_EQ(StoredRows().size(), 255u);
  NewJingle();
  ASSERT_EQ(Dialogs().size(), 1u);
  EXPECT_EQ(Dialogs()[0], "warning\tJingles limit reached\tYou can't add more jingles\tcancel");
  EXPECT_FALSE(NewRecordMode);
  EXPECT_EQ(Text(kFileField), root_ + "j.wav");
}

// The stored continue point as the form shows it: ':' as '.', nine
// characters, padded with '0' on the left or cut.
TEST_F(JingleListTest, ContinuePointIsShownInNineCharacters) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {{"00.12.3456", "00.12.345"}, {"1.05.2500", "1.05.2500"}, {"5.2500", "0005.2500"},
               {"00:07.5000", "00.07.500"}, {"", ""},                   {"   ", ""}};
  std::vector<Jingle> rows;
  for (const auto& c : cases) rows.push_back({"j.wav", c.stored});
  AddJingles(rows);
  ASSERT_TRUE(Start());
  for (int r = 0; r < static_cast<int>(std::size(cases)); ++r) {
    SCOPED_TRACE(cases[r].stored);
    UserSelects(r);
    EXPECT_EQ(Text(kContinueField), cases[r].shown);
  }
}

TEST_F(JingleListTest, NewJingleIsInsertedWithItsStoredTexts) {
  ASSERT_TRUE(Start());
  Wav("Station/it's \"on\".wav", 1.0);
  NewJingle();
  gui::SetGadgetText(kFileField, root_ + "Station\\it's \"on\".wav");
  gui::SetGadgetText(kContinueField, "00:00.2500");
  EXPECT_EQ(SaveJingle(), "");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"1|Station\\\\it's \\\"on\\\".wav|00.00.2500"}));
  EXPECT_EQ(Text(kContinueField), "00.00.2500");
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"1|it's \"on\""}));
  EXPECT_EQ(Text(kRecordCountLabel), "1 Records");
  EXPECT_EQ(gui::GetGadgetState(kJingleList), 0);
  EXPECT_FALSE(NewRecordMode);
  EXPECT_TRUE(Enabled(kAddJingleButton));
  EXPECT_TRUE(Enabled(kDeleteJingleButton));

  // Shown and saved again: the same bytes; an empty continue point stores ''.
  ShowJingle();
  EXPECT_EQ(Text(kFileField), root_ + "Station\\it's \"on\".wav");
  gui::SetGadgetText(kContinueField, "");
  EXPECT_EQ(SaveJingle(), "");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"1|Station\\\\it's \\\"on\\\".wav|"}));
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(JingleListTest, InsertTakesTheNewRowsOwnId) {
  // Ids 1 and 2 were used and 2 deleted: AUTOINCREMENT gives 3, which the
  // list shows and the next save updates.
  AddJingles({{"a.wav", ""}, {"b.wav", ""}});
  ASSERT_TRUE(Start());
  UserSelects(1);
  DeleteJingle();
  NewJingle();
  gui::SetGadgetText(kFileField, root_ + "b.wav");
  ASSERT_EQ(SaveJingle(), "");
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"1|a", "3|b"}));
  gui::SetGadgetText(kContinueField, "00:00.1000");
  ASSERT_EQ(SaveJingle(), "");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"1|a.wav|", "3|b.wav|00.00.1000"}));
}

TEST_F(JingleListTest, UpdateStoresTheShownRowAndRenamesItsCell) {
  AddJingles({{"a.wav", ""}, {"b.wav", "00.01.0000"}});
  Wav("Sub/c.wav", 1.0);
  ASSERT_TRUE(Start());
  UserSelects(1);
  gui::SetGadgetText(kFileField, root_ + "Sub\\c.wav");
  gui::SetGadgetText(kContinueField, "  00:00.7500 ");
  EXPECT_EQ(SaveJingle(), "");
  EXPECT_EQ(StoredRows(), (std::vector<std::string>{"1|a.wav|", "2|Sub\\\\c.wav|00.00.7500"}));
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"1|a", "2|c"}));
  EXPECT_TRUE(Dialogs().empty());
}

TEST_F(JingleListTest, SaveErrorsChangeNothing) {
  AddJingles({{"a.wav", ""}, {"b.wav", ""}});
  ASSERT_TRUE(Start());
  // No file: the warning, nothing stored.
  NewJingle();
  EXPECT_EQ(SaveJingle(), "- File is empty\r");
  // A row another program deleted meanwhile: the UPDATE changes no row.
  UserSelects(1);
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(db.Exec("DELETE FROM jingles WHERE id=2"));
  }
  EXPECT_EQ(SaveJingle(), "");
  // After a deletion that leaves rows no row is selected: the UPDATE for "ID"
  // reaches no statement, and Delete does nothing.
  UserSelects(0);
  DeleteJingle();
  EXPECT_EQ(gui::GetGadgetState(kJingleList), -1);
  EXPECT_EQ(SaveJingle(), "");
  DeleteJingle();
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"2|b"}));
  EXPECT_EQ(RecordCount, 1);
  EXPECT_TRUE(StoredRows().empty());
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{
                           "warning\tWarning\tThe following error(s) must be corrected:\\r\\r- File is empty\\r\tcancel",
                           "error\tError\tRecord could not be updated\tcancel",
                           "error\tError\tRecord could not be updated\tcancel"}));
}

TEST_F(JingleListTest, AJingleThatCannotBeReadKeepsTheFormAndNoSaveOverwritesIt) {
  const std::vector<std::string> stored{"1|a.wav|00.00.5000", "2|b.wav|00.00.2500"};
  struct Case {
    const char* name;
    std::function<void()> before;  // the form's state before the failed read
    int64_t rowAfter;              // the row selected again: the form's jingle, none for a new one
    std::vector<std::string> storedAfterSave;
  };
  const Case cases[] = {
      // Saving the shown jingle stores its continue point as shown (nine characters).
      {"shown jingle", [] {}, 0, {"1|a.wav|00.00.500", "2|b.wav|00.00.2500"}},
      {"new jingle", [] { NewJingle(); }, -1, stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(database_);
    AddJingles({{"a.wav", "00.00.5000"}, {"b.wav", "00.00.2500"}});
    ASSERT_TRUE(Start());
    c.before();
    const std::string file = Text(kFileField), cont = Text(kContinueField);
    const bool newMode = NewRecordMode;

    // Another program holds the write lock; the editor gives up at once
    // instead of after its usual wait.
    sqlite3_busy_timeout(JinglesDb().Handle(), 0);
    {
      os::SqliteDb other;
      ASSERT_TRUE(other.Open(database_, os::DbOpenMode::kReadWrite));
      ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
      UserSelects(1);
      ASSERT_TRUE(other.Exec("ROLLBACK"));
    }
    ASSERT_FALSE(Dialogs().empty());
    EXPECT_EQ(Dialogs().back(),
              "error\tError\tThe record could not be read.\\rThe database is locked by another program.\tcancel");
    EXPECT_EQ(Text(kFileField), file);
    EXPECT_EQ(Text(kContinueField), cont);
    EXPECT_EQ(NewRecordMode, newMode);
    EXPECT_EQ(gui::GetGadgetState(kJingleList), c.rowAfter);
    EXPECT_EQ(LastListRow, c.rowAfter);

    // Saving now writes the form into the jingle it came from (a new one has
    // no file yet and is refused), never into the one that could not be read.
    SaveJingle();
    EXPECT_EQ(StoredRows(), c.storedAfterSave);
    EXPECT_EQ(ListRows(), (std::vector<std::string>{"1|a", "2|b"}));

    // The lock gone, choosing the row again loads its jingle.
    UserSelects(1);
    EXPECT_EQ(Text(kFileField), root_ + "b.wav");
    EXPECT_EQ(Text(kContinueField), "00.00.250");
    EXPECT_FALSE(NewRecordMode);
    EXPECT_EQ(LastListRow, 1);

    CloseJingles(AudioStart::kSkip);
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  }
}

TEST_F(JingleListTest, DeletingTheOnlyJingleClearsTheForm) {
  AddJingles({{"a.wav", "00.00.5000"}});
  ASSERT_TRUE(Start());
  ASSERT_EQ(Text(kContinueField), "00.00.500");
  DeleteJingle();
  EXPECT_TRUE(StoredRows().empty());
  EXPECT_TRUE(ListRows().empty());
  EXPECT_EQ(Text(kRecordCountLabel), "0 Records");
  EXPECT_TRUE(NewRecordMode);
  EXPECT_FALSE(Enabled(kAddJingleButton));
  EXPECT_FALSE(Enabled(kDeleteJingleButton));
  EXPECT_EQ(Text(kFileField), "");
  EXPECT_EQ(Text(kContinueField), "");
  EXPECT_EQ(Text(kCursorTimeLabel), "00:00.0000");
}

TEST_F(JingleListTest, FailedDeleteKeepsTheRow) {
  AddJingles({{"a.wav", ""}});
  ASSERT_TRUE(Start());
  // The table is gone under the editor: the DELETE fails.
  {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(db.Exec("DROP TABLE jingles"));
  }
  DeleteJingle();
  EXPECT_EQ(ListRows(), (std::vector<std::string>{"1|a"}));
  EXPECT_EQ(RecordCount, 1);
  EXPECT_EQ(Dialogs(), (std::vector<std::string>{"error\tError\tRecord could not be deleted\tcancel"}));
}

// Every statement of the editor runs on its connection, which the engine's
// thread (the preview's skip callback) must never reach; nor may it create
// the jingles database.
TEST(JinglesContracts, TheDatabaseIsTheGuiThreadsOnly) {
  test_support::ExpectGuiThreadOnly({
      {"connection", [] { (void)JinglesDb(); }},
      {"new database", [] { (void)CreateJinglesDatabase("jingles.sqlite"); }},
  });
}

}  // namespace
