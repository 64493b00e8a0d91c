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
#include "tests/support/canvas_input.h"
#include "tests/support/hostile_input.h"
#include "tests/support/hostile_times.h"
#include "waveview/wave_view.h"

namespace fs = std::filesystem;
using namespace jingles;

namespace {


class HostileJinglesTest : public JinglesTest {
 protected:
  // Fresh: the editor closed and the program folder made anew, with `rows`
  // as the table.
  void Fresh(const std::vector<Jingle>& rows) {
    CloseJingles(AudioStart::kSkip);
    rescue_.reset();
    test_support::FreshScratch(dir_, database_, jingles_);
    AddJingles(rows);
  }
  void StartEditor() {
    events_.Held([this] { ASSERT_TRUE(Start()); });
  }
  void Press(int gadget) { events_.Press(gadget); }
  void Select(int row) { events_.Select(kJingleList, row); }
  // Import: "..." pressed, the dialog answered with `file`, a box that
  // follows answered OK.
  void Import(const fs::path& file) {
    events_.Choose(kChooseFileButton, {ToBackslashes(file.string()), "ok"}, dir_ / "answers.txt");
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

TEST_F(HostileJinglesTest, EveryCaseAnswersWithoutWaitingWithAnHonestBoxAndKeepsTheTable) {
  const Jingle stored{"stored.wav", "00.00.5000"};
  std::vector<test_support::HostileRow<Jingle>> rows;
  for (const auto& import : test_support::HostileImports(root_, "jingles", rescue_)) {
    rows.push_back({import.name, {stored},
                    [this, make = import.make] {
                      StartEditor();
                      Press(kAddJingleButton);
                      Import(make(jingles_));
                      EXPECT_EQ(Text(kFileField), "");
                    },
                    {import.box}});
  }
  const test_support::HostileRow<Jingle> more[] = {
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
  const test_support::HostileRow<Jingle> ids[] = {
      {"every id used up",
       {},
       [this] {
         InsertWithId("9223372036854775807", "last.wav");
         StartEditor();
         Press(kAddJingleButton);
         Import(test_support::SoundFile(jingles_ / "new.wav"));
         Press(kSaveButton);
         EXPECT_EQ(ListRows(), std::vector<std::string>{"9223372036854775807|last"});
       },
       {"error\tError\tRecord could not be inserted\\rThe table has no id left for a new record: the largest id, "
        "9223372036854775807, is taken.\tok"},
       true},  // the row of the largest id is inserted by the case itself
      {"a real id another program stored, deleted",
       {},
       [this] {
         os::SqliteDb db;
         ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kReadWrite));
         ASSERT_TRUE(db.Exec("DROP TABLE jingles"));
         ASSERT_TRUE(db.Exec("CREATE TABLE jingles (id NUMERIC NOT NULL, filename TEXT NOT NULL, continue TEXT NOT NULL)"));
         ASSERT_TRUE(db.Exec("INSERT INTO jingles VALUES (2.5, 'real.wav', ''), (3, 'whole.wav', '')"));
         db.Close();
         for (const char* name : {"real.wav", "whole.wav"}) test_support::SoundFile(jingles_ / name);
         StartEditor();
         ASSERT_EQ(ListRows(), (std::vector<std::string>{"2.5|real", "3|whole"}));
         EXPECT_EQ(Text(kFileField), root_ + "real.wav");
         gui::SetGadgetText(kContinueField, "00:00.2500");
         Press(kSaveButton);
         EXPECT_EQ(StoredRows(), (std::vector<std::string>{"2.5|real.wav|00.00.2500", "3|whole.wav|"}));
         Press(kDeleteJingleButton);
         EXPECT_EQ(ListRows(), std::vector<std::string>{"3|whole"});
         EXPECT_EQ(StoredRows(), std::vector<std::string>{"3|whole.wav|"});
       },
       {},
       true},
  };
  rows.insert(rows.end(), std::begin(more), std::end(more));
  rows.insert(rows.end(), std::begin(ids), std::end(ids));
  const test_support::LockedActions actions{
      [this] { StartEditor(); }, [this] { Select(1); }, [this] { Press(kSaveButton); },
      [this] {
        Press(kAddJingleButton);
        gui::SetGadgetText(kFileField, root_ + "new.wav");
      },
      [this] { Press(kDeleteJingleButton); }, [this] { return Text(kFileField) + "|" + Text(kContinueField); },
      [this] { return ListRows().size(); }};
  for (const auto& locked : test_support::LockedDatabaseCases(database_, actions))
    rows.push_back({locked.name, {stored, {"other.wav", ""}}, locked.run, {locked.box}});
  test_support::RunHostileRows<Jingle>(rows, [this](const std::vector<Jingle>& table) { Fresh(table); }, events_, database_,
                                     dir_ / "dialogs.log");
}

// A continue point no editor writes, stored by another program (the form
// takes the stored text's first nine characters, so the longer ones arrive
// cut): the editor shows and draws it, zooms, previews, drags and saves with
// every conversion to a column or byte defined (the sanitizer build stops at
// the first that is not), and the view stays on the file.
TEST_F(HostileJinglesTest, ContinueTimesBeyondEveryRangeAreDrawnAndPreviewed) {
  auto mouse = [this](QEvent::Type type, int x, Qt::MouseButtons held) {
    test_support::CanvasMouse(kWaveformCanvas, type, x, 100, held);
    events_.Held([] {
      while (int kind = gui::PollEvent()) HandleJinglesEvent(kind);
    });
  };
  for (const auto& t : test_support::HostileTimes()) {
    SCOPED_TRACE(t.text);
    Fresh({{"stored.wav", t.text}});
    StartEditor();
    ASSERT_TRUE(Enabled(kPlayButton)) << "the waveform is loaded";
    Press(kZoomInButton);
    Press(kZoomFullButton);
    Press(kPlayButton);
    events_.Held([] { OnPreviewTimer(); });
    Press(kPlayButton);
    mouse(QEvent::MouseButtonPress, 300, Qt::LeftButton);
    mouse(QEvent::MouseMove, 400, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 400, Qt::NoButton);
    Press(kSaveButton);
    EXPECT_EQ(Text(kViewBeginLabel), "00:00.0000");
    EXPECT_EQ(Text(kViewEndLabel), "00:01.0000");
    EXPECT_TRUE(Enabled(kPlayButton));
  }
}

}  // namespace
