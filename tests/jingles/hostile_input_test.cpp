// The jingles editor against hostile files, names, ids and a locked
// database, one case a row, each through the program's own start-up, event
// loop and dialog hook: every action answers within a second, with an honest
// box where something is refused, and the table holds what it held unless
// the case saves.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "common/app_folder.h"
#include "jingles/jingles_startup.h"
#include "jingles/jingles_window.h"
#include "jingles_fixture.h"
#include "platform/gui/gui.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/hostile_files.h"
#include "tests/support/hostile_input.h"

namespace fs = std::filesystem;
using namespace jingles;

namespace {

constexpr double kMostHeldMs = 1000;
const std::string kLocked = "\\rThe database is locked by another program.";

class HostileJinglesTest : public JinglesTest {
 protected:
  // Fresh: the editor closed and everything of the previous case gone but
  // the root, with `rows` as the table.
  void Fresh(const std::vector<Jingle>& rows) {
    CloseJingles(AudioStart::kSkip);
    test_support::CloseWindowsAndDialogHook();
    rescue_.reset();
    for (const fs::path& p : {fs::path(database_), dir_ / "dialogs.log", dir_ / "data" / "settings.txt"}) fs::remove(p);
    fs::remove_all(jingles_);
    fs::create_directories(jingles_);
    test_support::LogDialogsTo(dir_ / "dialogs.log");
    Answers({});
    AddJingles(rows);
    events_.Reset();
  }
  void StartEditor() {
    events_.Held([this] { ASSERT_TRUE(Start()); });
  }
  void Press(int gadget) { events_.Event(gadget, gui::kTypeLeftClick); }
  void Select(int row) {
    gui::SetGadgetState(kJingleList, row);
    events_.Event(kJingleList, gui::kTypeChange);
  }
  // Import: "..." pressed, the dialog answered with `file`, a box that
  // follows answered OK.
  void Import(const fs::path& file) {
    Answers({ToBackslashes(file.string()), "ok"});
    Press(kChooseFileButton);
  }
  // InsertWithId: a row under an id of its own choosing.
  void InsertWithId(const std::string& id, const std::string& file) {
    os::SqliteDb db;
    ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kReadWrite));
    ASSERT_TRUE(db.Exec("INSERT INTO jingles (id, filename, continue) VALUES (" + id + ", '" + file + "', '')"));
    test_support::SoundFile(jingles_ / file);
  }

  test_support::EditorEvents events_{kJinglesWindow, HandleJinglesEvent};
  std::unique_ptr<test_support::PipeRescue> rescue_;
};

TEST_F(HostileJinglesTest, EveryCaseAnswersWithinASecondWithAnHonestBoxAndKeepsTheTable) {
  const Jingle stored{"stored.wav", "00.00.5000"};
  struct Case {
    std::string name;
    std::vector<Jingle> rows;
    std::function<void()> run;
    std::vector<std::string> boxes;
    bool saves = false;
  };
  std::vector<Case> cases;
  for (const auto& import : test_support::HostileImports(root_, rescue_)) {
    cases.push_back({import.name, {stored},
                     [this, make = import.make] {
                       StartEditor();
                       Press(kAddJingleButton);
                       Import(make(jingles_));
                       EXPECT_EQ(Text(kFileField), "");
                     },
                     {import.box}});
  }
  const Case more[] = {
      {"a name that is not UTF-8, imported and saved",
       {stored},
       [this] {
         StartEditor();
         Press(kAddJingleButton);
         Import(test_support::SoundFile(jingles_ / "caf\xE9.wav"));
         Press(kSaveButton);
         EXPECT_EQ(StoredRows().back(), "2|caf\xE9.wav|");
         // The next start shows it from the bytes it stored.
         CloseJingles(AudioStart::kSkip);
         StartEditor();
         Select(1);
         EXPECT_TRUE(Enabled(kPlayButton)) << "the waveform is loaded";
       },
       {},
       true},
      {"a stored name that is not UTF-8, saved again",
       {{"d\xE9j\xE0.wav", ""}},
       [this] {
         StartEditor();
         EXPECT_TRUE(Enabled(kPlayButton)) << "the waveform is loaded";
         gui::SetGadgetText(kContinueField, "00:00.2500");
         Press(kSaveButton);
         EXPECT_EQ(StoredRows(), std::vector<std::string>{"1|d\xE9j\xE0.wav|00.00.2500"});
       },
       {},
       true},
      {"a name a file dialog could not give as bytes",
       {stored},
       [this] {
         StartEditor();
         Press(kAddJingleButton);
         Import(jingles_ / "caf\xEF\xBF\xBD.wav");
         EXPECT_EQ(Text(kFileField), "");
       },
       {"warning\tInvalid audio file\tThe name of this file is not UTF-8 text: the file cannot be opened by the "
        "name the dialog gave. Rename the file to use it.\tok"}},
      {"locked at start-up",
       {stored, {"other.wav", ""}},
       [this] {
         test_support::DatabaseLock lock(database_);
         StartEditor();
         EXPECT_TRUE(ListRows().empty());
       },
       {"error\tError\tThe records could not be read." + kLocked + "\tcancel"}},
      {"locked when a row is chosen",
       {stored, {"other.wav", ""}},
       [this] {
         StartEditor();
         test_support::DatabaseLock lock(database_);
         Select(1);
         EXPECT_EQ(Text(kFileField), root_ + "stored.wav");
       },
       {"error\tError\tThe record could not be read." + kLocked + "\tcancel"}},
      {"locked at save",
       {stored},
       [this] {
         StartEditor();
         test_support::DatabaseLock lock(database_);
         Press(kSaveButton);
       },
       {"error\tError\tRecord could not be updated" + kLocked + "\tcancel"}},
      {"locked at a new jingle's save",
       {stored},
       [this] {
         StartEditor();
         Press(kAddJingleButton);
         gui::SetGadgetText(kFileField, root_ + "new.wav");
         test_support::DatabaseLock lock(database_);
         Press(kSaveButton);
       },
       {"error\tError\tRecord could not be inserted" + kLocked + "\tcancel"}},
      {"locked at delete",
       {stored},
       [this] {
         StartEditor();
         test_support::DatabaseLock lock(database_);
         Press(kDeleteJingleButton);
         EXPECT_EQ(ListRows().size(), 1u);
       },
       {"error\tError\tRecord could not be deleted" + kLocked + "\tcancel"}},
      {"ids of 10^18 and negative ones",
       {},
       [this] {
         InsertWithId("1000000000000000000", "huge.wav");
         InsertWithId("-5", "negative.wav");
         StartEditor();
         ASSERT_EQ(ListRows(), (std::vector<std::string>{"-5|negative", "1000000000000000000|huge"}));
         EXPECT_EQ(Text(kFileField), root_ + "negative.wav");
         Select(1);
         EXPECT_EQ(Text(kFileField), root_ + "huge.wav");
         gui::SetGadgetText(kContinueField, "00:00.2500");
         Press(kSaveButton);
         EXPECT_EQ(StoredRows(), (std::vector<std::string>{"-5|negative.wav|", "1000000000000000000|huge.wav|00.00.2500"}));
       },
       {},
       true},
  };
  cases.insert(cases.end(), std::begin(more), std::end(more));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(c.rows);
    const std::string before = test_support::DatabaseText(database_);
    c.run();
    EXPECT_LT(events_.LongestMs(), kMostHeldMs) << "the GUI thread was held too long";
    EXPECT_EQ(test_support::Boxes(Dialogs()), c.boxes);
    if (!c.saves) EXPECT_EQ(test_support::DatabaseText(database_), before);
  }
}

}  // namespace
