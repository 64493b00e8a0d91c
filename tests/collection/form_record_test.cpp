// The record the form shows is the only one that Save, Delete and "Test
// transitions" act on, whatever the user did to the list before; the view
// drops a file the form no longer names. Every case runs as user actions
// (control events handled as the editor's loop handles them) on the editor
// with its audio engine, with a stand-in player, and checks the whole stored
// table.
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/record_form.h"
#include "collection_fixture.h"
#include "common/app_folder.h"
#include "common/audio_library.h"
#include "platform/gui/gui.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/canvas_input.h"
#include "waveview/wave_view_state.h"

namespace fs = std::filesystem;
using namespace collection;

namespace {

using Table = std::map<std::int64_t, std::map<std::string, std::string>>;

class FormRecordTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    PutStandInPlayer();
  }
  // SongFile: a five-second 44.1 kHz stereo tone below the music root.
  std::string SongFile(const std::string& name) {
    const fs::path p = music_ / "House" / name;
    EXPECT_TRUE(audio_test::WriteAudio(p.string(), audio_test::Tone(330.0, 44100, 5 * 44100, 0.3f), 44100));
    return ToBackslashes(p.string());
  }
  // StartWithSix: records 1 to 6 ("Artist N", "Title N", tempo 120 from their
  // markers and stored, each with its own file), started on the row of the
  // last run.
  void StartWithSix(std::int64_t lastItem) {
    std::vector<Song> songs;
    for (int n = 1; n <= 6; ++n) {
      const std::string file = "s" + std::to_string(n) + ".wav";
      SongFile(file);
      Song s = SongOf("Artist " + std::to_string(n), "Title " + std::to_string(n), "House\\\\" + file);
      s["bpm"] = "120";
      songs.push_back(s);
    }
    AddSongs(songs);
    std::ofstream(dir_ / "data" / "settings.txt")
        << "\xEF\xBB\xBF\r\n[Collection]\r\nLastItem = " << lastItem << "\r\n";
    ASSERT_TRUE(StartWithEngine());
  }
  // StoredTable: every stored row by id, each column as "type:text".
  Table StoredTable() const {
    Table t;
    os::SqliteDb db;
    if (!db.Open(database_, os::DbOpenMode::kReadOnly)) return t;
    os::SqliteStatement st;
    if (!st.Prepare(db, "SELECT id FROM music ORDER BY id")) return t;
    while (st.Step() == os::StepResult::kRow) t[st.ColumnInt64(0)] = StoredRow(st.ColumnInt64(0));
    return t;
  }
  // Handle: every queued event through the editor's own handling.
  void Handle() {
    while (int event = gui::PollEvent()) HandleCollectionEvent(event);
  }
  // Press: the user presses an enabled control.
  void Press(int gadget) {
    ASSERT_FALSE(gui::IsGadgetDisabled(gadget)) << "control " << gadget << " cannot be pressed";
    gui::PostEvent(gui::kEventGadget, kCollectionWindow, gadget, gui::kTypeLeftClick);
    Handle();
  }
  // Click: the user selects a list row.
  void Click(int row) {
    gui::SetGadgetState(kRecordList, row);
    gui::PostEvent(gui::kEventGadget, kCollectionWindow, kRecordList, gui::kTypeChange);
    Handle();
  }
  // Type: the user types a text into a field.
  void Type(int gadget, const std::string& text) { gui::SetGadgetText(gadget, text); }
  // PressSave: "Save", enabled by the save-state timer once the form differs.
  void PressSave() {
    gui::PostEvent(gui::kEventTimer, kCollectionWindow, TimerSaveState);
    Handle();
    Press(kSaveButton);
  }
  // Mark: the cursor put at `time`, the kind chosen in the marker combo and
  // the marker added there.
  void Mark(const std::string& kind, const std::string& time) {
    gui::SetGadgetText(kCursorTimeLabel, time);
    gui::SetGadgetText(kMarkerKindCombo, kind);
    gui::PostEvent(gui::kEventGadget, kCollectionWindow, kMarkerKindCombo, gui::kTypeChange);
    Handle();
    Press(kAddMarkerButton);
  }
  // CanvasClick: a left press and release on the canvas at column x, handled by the editor.
  void CanvasClick(int x) {
    test_support::CanvasMouse(kWaveformCanvas, QEvent::MouseButtonPress, x, 60, Qt::LeftButton);
    test_support::CanvasMouse(kWaveformCanvas, QEvent::MouseButtonRelease, x, 60, Qt::NoButton);
    Handle();
  }
  std::string Text(int gadget) const { return gui::GetGadgetText(gadget); }
};

TEST_F(FormRecordTest, NoSequenceOfClicksWritesARecordOtherThanTheShownOne) {
  struct Sequence {
    const char* name;
    std::int64_t lastItem;                 // the row the editor starts on
    std::function<void()> steps;           // what the user does before editing the title
    std::int64_t shown;                    // the record the form must then show
    std::vector<std::int64_t> deleted;     // records the steps deleted
    std::string inserted;                  // the file of a record the steps added (id 7)
  };
  const Sequence sequences[] = {
      {"start on row 5, then row 0", 5, [&] { Click(0); }, 1, {}, ""},
      {"Delete, then the row that moved up", 0,
       [&] {
         Press(kDeleteRecordButton);
         Click(0);
       },
       2, {1}, ""},
      {"Find, edit, another row, No", 0,
       [&] {
         Type(kSearchField, "Artist 3");
         Press(kFindButton);
         Type(kTitleField, "Edited");
         Answers({"no"});
         Click(4);
       },
       3, {}, ""},
      {"Add, choose, Save, then row 0", 0,
       [&] {
         Press(kAddRecordButton);
         Answers({SongFile("new.wav")});
         Press(kChooseFileButton);
         Type(kArtistField, "New Artist");
         Mark("Intro begin", "00:01.0000");
         Mark("Intro end", "00:02.0000");
         Mark("Break begin", "00:03.0000");
         Mark("Break end", "00:04.0000");
         PressSave();
         Click(0);
       },
       1, {}, "House\\\\new.wav"},
  };
  for (const Sequence& q : sequences) {
    SCOPED_TRACE(q.name);
    fs::remove(database_);
    ForgetPlayerRun();
    Answers({});
    StartWithSix(q.lastItem);
    const Table before = StoredTable();
    ASSERT_EQ(before.size(), 6u);

    q.steps();
    const std::string n = std::to_string(q.shown);
    EXPECT_EQ(Text(kArtistField), "Artist " + n) << "the form shows the record the user chose";
    EXPECT_EQ(SelectedRecordId(), n) << "the list shows the form's row";
    Type(kTitleField, "Edited");
    PressSave();

    // Only the shown record changed (and what the steps deleted or added).
    const Table after = StoredTable();
    Table expected = before;
    for (std::int64_t id : q.deleted) expected.erase(id);
    for (const auto& [id, row] : after) {
      SCOPED_TRACE(id);
      if (id == 7) {
        EXPECT_EQ(row.at("filename"), "text:" + q.inserted);
        EXPECT_EQ(row.at("artist"), "text:New Artist");
        continue;
      }
      ASSERT_TRUE(expected.count(id));
      if (id != q.shown) {
        EXPECT_EQ(row, expected.at(id));
        continue;
      }
      EXPECT_EQ(row.at("title"), "text:Edited");
      for (const char* own : {"artist", "filename", "introstart", "breakend"})
        EXPECT_EQ(row.at(own), expected.at(id).at(own)) << own;
    }
    EXPECT_EQ(after.size(), expected.size() + (q.inserted.empty() ? 0 : 1));

    // "Test transitions" saves the same record again and tries that song.
    Press(kTestTransitionsButton);
    const auto run = PlayerRun();
    ASSERT_EQ(run.size(), 6u);
    EXPECT_EQ(run[3], "[" + n + "]");
    EXPECT_EQ(StoredTable(), after);

    CloseCollection(AudioStart::kLoad);
    CloseLibrarySlot1();
    CloseLibrarySlot2();
    engineLoaded_ = false;
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  }
}

TEST_F(FormRecordTest, AMissingFileShowsNothingOfTheFileBefore) {
  SongFile("s1.wav");
  Song good = SongOf("Artist 1", "Title 1", "House\\\\s1.wav");
  Song gone = SongOf("Artist 2", "Title 2", "House\\\\gone.wav");
  gone["skipstart"] = "01.00.0000";
  gone["skipend"] = "01.30.0000";
  AddSongs({good, gone});
  fs::remove(music_ / "House" / "gone.wav");
  ASSERT_TRUE(StartWithEngine());
  ASSERT_NE(WaveView.decodeStream, 0u) << "the first record's waveform is shown";
  const Table before = StoredTable();

  Click(1);
  ASSERT_FALSE(Dialogs().empty());
  EXPECT_EQ(Dialogs().back(), "error\tFile not found\t" + musicRoot_ + "House\\gone.wav does not exist.\tcancel");
  test_support::ExpectViewHoldsNoFile();
  // A click on the canvas brings none of the file before back, and places no cursor.
  CanvasClick(300);
  test_support::ExpectViewHoldsNoFile();
  EXPECT_EQ(Text(kCursorTimeLabel), "00:00.0000");

  // Saved, the record keeps its own markers; the other record is untouched.
  Type(kTitleField, "Edited");
  PressSave();
  const Table after = StoredTable();
  EXPECT_EQ(after.at(1), before.at(1));
  EXPECT_EQ(after.at(2).at("title"), "text:Edited");
  for (const char* marker : {"skipstart", "skipend", "introstart", "introend", "breakstart", "breakend"})
    EXPECT_EQ(after.at(2).at(marker), before.at(2).at(marker)) << marker;
}

// Deleting a record that is not the last during its preview stops the
// preview: nothing of the deleted record plays on over the form.
TEST_F(FormRecordTest, DeletingARecordDuringItsPreviewStopsIt) {
  SongFile("s1.wav");
  SongFile("s2.wav");
  AddSongs({SongOf("Artist 1", "T", "House\\\\s1.wav"), SongOf("Artist 2", "T", "House\\\\s2.wav")});
  ASSERT_TRUE(StartWithEngine());
  CanvasClick(300);
  const std::string cursor = Text(kCursorTimeLabel);
  Press(kPlayButton);
  ASSERT_EQ(Text(kPlayButton), "Stop");
  Press(kDeleteRecordButton);
  EXPECT_EQ(Text(kPlayButton), "Play");
  EXPECT_NE(BASS_ChannelIsActive(WaveView.playStream), BASS_ACTIVE_PLAYING);
  EXPECT_EQ(Text(kCursorTimeLabel), cursor) << "the cursor is back on its column";
  EXPECT_EQ(CountRows(), 1);
}

// "No" to the unsaved question of a sort leaves the list in its order, and
// the Order combo shows that order, not the one chosen.
TEST_F(FormRecordTest, ASortAnsweredNoLeavesTheOrderComboOnTheListsOrder) {
  SongFile("s1.wav");
  SongFile("s2.wav");
  AddSongs({SongOf("Zed", "T", "House\\\\s1.wav"), SongOf("Abe", "T", "House\\\\s2.wav")});
  ASSERT_TRUE(StartWithEngine());
  auto order = [this](int item) {
    gui::SetGadgetState(kOrderCombo, item);
    gui::PostEvent(gui::kEventGadget, kCollectionWindow, kOrderCombo, gui::kTypeChange);
    Handle();
  };
  order(1);  // Artist: Abe first
  ASSERT_EQ(gui::GetGadgetItemText(kRecordList, 0, 1), "Abe");
  Type(kTitleField, "Unsaved");
  Answers({"no"});
  order(0);  // ID, answered No
  EXPECT_EQ(gui::GetGadgetItemText(kRecordList, 0, 1), "Abe") << "the list keeps its order";
  EXPECT_EQ(gui::GetGadgetState(kOrderCombo), 1);
  EXPECT_EQ(Text(kOrderCombo), "Artist");
  Answers({"yes"});
  order(0);
  EXPECT_EQ(gui::GetGadgetItemText(kRecordList, 0, 1), "Zed");
  EXPECT_EQ(Text(kOrderCombo), "ID");
}

TEST_F(FormRecordTest, DeletingTheLastRecordOrAddingDuringAPreviewLeavesNoFileInTheView) {
  const struct {
    const char* name;
    int records;
    int press;
  } cases[] = {{"Delete the last record", 1, kDeleteRecordButton}, {"Add during a preview", 2, kAddRecordButton}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(database_);
    fs::remove(dir_ / "data" / "settings.txt");
    std::vector<Song> songs;
    for (int n = 1; n <= c.records; ++n) {
      SongFile("s" + std::to_string(n) + ".wav");
      songs.push_back(SongOf("Artist " + std::to_string(n), "T", "House\\\\s" + std::to_string(n) + ".wav"));
    }
    AddSongs(songs);
    ASSERT_TRUE(StartWithEngine());
    // From a cursor inside the file: the stop puts it back on its column
    // while the file goes, and the empty form shows the cursor at the start.
    CanvasClick(300);
    ASSERT_NE(Text(kCursorTimeLabel), "00:00.0000");
    Press(kPlayButton);
    ASSERT_EQ(Text(kPlayButton), "Stop");

    Press(c.press);
    test_support::ExpectViewHoldsNoFile();
    EXPECT_EQ(Text(kCursorTimeLabel), "00:00.0000");
    EXPECT_TRUE(NewRecordMode);
    EXPECT_EQ(gui::GetGadgetState(kRecordList), -1);
    EXPECT_EQ(LastListRow, -1);
    // The empty form is the saved state: Save stays off and closing asks nothing.
    EXPECT_FALSE(FormIsUnsaved());
    gui::PostEvent(gui::kEventTimer, kCollectionWindow, TimerSaveState);
    Handle();
    EXPECT_TRUE(gui::IsGadgetDisabled(kSaveButton));
    const size_t shown = Dialogs().size();
    gui::PostEvent(gui::kEventCloseWindow, kCollectionWindow);
    ASSERT_EQ(gui::WaitEvent(1000), gui::kEventCloseWindow);
    EXPECT_FALSE(HandleCollectionEvent(gui::kEventCloseWindow));
    EXPECT_EQ(Dialogs().size(), shown);

    CloseCollection(AudioStart::kLoad);
    CloseLibrarySlot1();
    CloseLibrarySlot2();
    engineLoaded_ = false;
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  }
}

}  // namespace
