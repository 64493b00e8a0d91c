// The collection editor against hostile files, rows and a locked database,
// one case a row, each through the program's own start-up, event loop and
// dialog hook: every action answers within a second, with an honest box where
// something is refused, and the table holds what it held unless the case saves.
#include <QAbstractScrollArea>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/record_form.h"
#include "common/time_text.h"
#include "collection_fixture.h"
#include "common/app_folder.h"
#include "common/audio_library.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/hostile_files.h"
#include "tests/support/canvas_input.h"
#include "tests/support/hostile_input.h"
#include "tests/support/hostile_times.h"
#include "tests/support/program_run.h"
#include "waveview/wave_view.h"

namespace fs = std::filesystem;
using namespace collection;

namespace {

constexpr std::string_view kLostName =
    "The name of this file is not UTF-8 text: the file cannot be opened by the name the dialog gave. "
    "Rename the file to use it.";

class HostileCollectionTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    // The engine in this process, with the tags and tempo libraries an
    // accepted import reads through.
    static const bool engine = [] {
      if (!test_support::CoreEngineReady(LibraryProgram::Collection)) return false;
      const std::string lib = os::SystemPath(ORVELLO_BIN_DIR) + "\\un4seen\\";
      return LoadTagsLibrary(lib + "tags.dll") == 1 && LoadBassFxLibrary(lib + "bass_fx.dll") == 1;
    }();
    ASSERT_TRUE(engine) << "the audio engine did not start";
  }

  // Fresh: the editor closed and the program folder made anew, with `songs`
  // as the table.
  void Fresh(const std::vector<Song>& songs) {
    CloseCollection(AudioStart::kSkip);
    rescue_.reset();
    test_support::FreshScratch(dir_, database_, music_);
    fs::create_directories(music_ / "House");
    AddSongs(songs);
  }
  void StartEditor() {
    events_.Held([this] { ASSERT_TRUE(Start()); });
  }
  void Press(int gadget) { events_.Press(gadget); }
  void Select(int row) { events_.Select(kRecordList, row); }
  void Order(int item) { events_.Select(kOrderCombo, item); }
  // Import: "..." beside File pressed, the dialog answered with `file`, a box
  // that follows answered OK.
  void Import(const fs::path& file) {
    events_.Choose(kChooseFileButton, {ToBackslashes(file.string()), "ok"}, dir_ / "answers.txt");
  }
  void PaintList() {
    events_.Held([] { reinterpret_cast<QAbstractScrollArea*>(gui::GadgetHandle(kRecordList))->viewport()->repaint(); });
  }
  // Markers: the four section markers set, as the marker tools set them.
  void Markers() {
    for (auto [g, t] : {std::pair{kIntroStartField, "00:00.1000"}, {kIntroEndField, "00:00.2000"},
                        {kBreakStartField, "00:00.5000"}, {kBreakEndField, "00:00.6000"}})
      gui::SetGadgetText(g, t);
  }
  fs::path Wav(const std::string& name) { return test_support::SoundFile(music_ / "House" / name); }
  // Mouse: a mouse event on the canvas at column x, handled by the editor's loop.
  void Mouse(QEvent::Type type, int x, Qt::MouseButtons held) {
    test_support::CanvasMouse(kWaveformCanvas, type, x, 100, held);
    HandleQueued();
  }
  void HandleQueued() {
    events_.Held([] {
      while (int kind = gui::PollEvent()) HandleCollectionEvent(kind);
    });
  }

  test_support::EditorEvents events_{kCollectionWindow, HandleCollectionEvent};
  std::unique_ptr<test_support::PipeRescue> rescue_;
};

Song WithColumns(Song song, const std::vector<std::pair<std::string, std::string>>& columns) {
  for (const auto& [name, value] : columns) song[name] = value;
  return song;
}

TEST_F(HostileCollectionTest, EveryCaseAnswersWithoutWaitingWithAnHonestBoxAndKeepsTheTable) {
  const Song stored = SongOf("Stored", "Song", "House\\\\stored.wav");
  // A new record's import: the form and the table stay as they were.
  auto refusedImport = [this](std::function<fs::path()> make) {
    return [this, make] {
      StartEditor();
      Press(kAddRecordButton);
      const std::string form = RecordSnapshot();
      Import(make());
      EXPECT_EQ(RecordSnapshot(), form);
    };
  };
  std::vector<test_support::HostileRow<Song>> rows;
  for (const auto& import : test_support::HostileImports(musicRoot_, "music", rescue_))
    rows.push_back({import.name, {stored},
                    refusedImport([this, make = import.make] { return make(music_ / "House"); }), {import.box}});
  const test_support::HostileRow<Song> more[] = {
      {"a name that is not UTF-8, imported and saved",
       {stored},
       [this] {
         StartEditor();
         Press(kAddRecordButton);
         Import(Wav("caf\xE9.wav"));
         Markers();
         Press(kSaveButton);
         EXPECT_EQ(StoredRow(2).at("filename"), "text:House\\\\caf\xE9.wav");
         EXPECT_EQ(test_support::ReadFile(dir_ / "data" / "settings.txt").find("caf"), std::string::npos)
             << "the settings file stays UTF-8 text";
         // The next start shows it from the bytes it stored.
         CloseCollection(AudioStart::kSkip);
         StartEditor();
         Select(1);
         EXPECT_FALSE(gui::IsGadgetDisabled(kPlayButton)) << "the waveform is loaded";
       },
       {},
       true},
      {"a stored name that is not UTF-8, saved again",
       {SongOf("Stored", "Song", "House\\\\d\xE9j\xE0.wav")},
       [this] {
         Wav("d\xE9j\xE0.wav");
         StartEditor();
         EXPECT_FALSE(gui::IsGadgetDisabled(kPlayButton)) << "the waveform is loaded";
         gui::SetGadgetText(kTitleField, "Edited");
         Press(kSaveButton);
         EXPECT_EQ(StoredRow(1).at("filename"), "text:House\\\\d\xE9j\xE0.wav");
         EXPECT_EQ(StoredRow(1).at("title"), "text:Edited");
       },
       {},
       true},
      {"a sleeve whose name is not UTF-8, chosen and saved",
       {stored},
       [this] {
         std::ofstream(sleeves_ / "caf\xE9.jpg").close();
         StartEditor();
         Answers({ToBackslashes((sleeves_ / "caf\xE9.jpg").string())});
         Press(kChooseSleeveButton);
         Press(kSaveButton);
         EXPECT_EQ(StoredRow(1).at("sleeve"), "text:caf\xE9.jpg");
       },
       {},
       true},
      {"names a file dialog could not give as bytes",
       {stored},
       [this] {
         StartEditor();
         Answers({ToBackslashes((sleeves_ / "caf\xEF\xBF\xBD.jpg").string()), "ok"});
         Press(kChooseSleeveButton);
         EXPECT_EQ(gui::GetGadgetText(kSleeveField), "");
         Press(kAddRecordButton);
         Import(music_ / "House" / "caf\xEF\xBF\xBD.wav");
         EXPECT_EQ(gui::GetGadgetText(kFileField), "");
       },
       {"warning\tInvalid image file\t" + std::string(kLostName) + "\tok",
        "warning\tInvalid audio file\t" + std::string(kLostName) + "\tok"}},
      {"a title of a megabyte, sorted and shown",
       {stored, WithColumns(SongOf("Big", "", "House\\\\big.wav"), {{"title", std::string(1 << 20, 't')}})},
       [this] {
         StartEditor();
         for (int item : {2, 1, 0}) {
           Order(item);
           PaintList();
         }
         EXPECT_EQ(gui::GetGadgetItemText(kRecordList, 1, 2).size(), 512u);
         Select(1);
         PaintList();
       },
       {}},
      {"a beat list of 200,000 beats",
       {WithColumns(stored, {{"introbeatlist", [] {
                                std::string list;
                                for (int i = 0; i < 200000; ++i) list += "00.10.0000\\n";
                                return list;
                              }()}})},
       [this] {
         StartEditor();
         EXPECT_TRUE(gui::GetGadgetText(kIntroBeatListEditor).empty()) << "the beat list is not loaded";
         EXPECT_EQ(gui::GetGadgetText(kArtistField), "Stored") << "the rest of the record is shown";
       },
       {"warning\tBeat list refused\tThe intro beat list of this record holds 200000 beats, more than the 32 of a "
        "section: it is not loaded, and saving the record stores the section without beats.\\r\tcancel"}},
      {"ids of 10^18 and negative ones",
       {WithColumns(SongOf("Huge", "Song", "House\\\\huge.wav"), {{"id", "1000000000000000000"}}),
        WithColumns(SongOf("Negative", "Song", "House\\\\negative.wav"), {{"id", "-5"}}),
        WithColumns(SongOf("Plain", "Song", "House\\\\plain.wav"), {{"id", "7"}})},
       [this] {
         const auto negative = StoredRow(-5), plain = StoredRow(7);
         StartEditor();
         ASSERT_EQ(ListRows().size(), 3u);
         EXPECT_EQ(gui::GetGadgetItemText(kRecordList, 2, 0), "1000000000000000000");
         Select(2);
         EXPECT_EQ(gui::GetGadgetText(kArtistField), "Huge");
         gui::SetGadgetText(kTitleField, "Edited");
         Press(kSaveButton);
         EXPECT_EQ(StoredRow(1000000000000000000).at("title"), "text:Edited");
         Select(0);
         EXPECT_EQ(gui::GetGadgetText(kArtistField), "Negative");
         EXPECT_EQ(StoredRow(-5), negative);
         EXPECT_EQ(StoredRow(7), plain);
         // The player's command line has no place for a negative id ("-1"
         // asks it for a random mix).
         Press(kTestTransitionsButton);
       },
       {"warning\tWarning\tA record with a negative id cannot be tested: the player takes no such id.\tcancel"},
       true},
  };
  rows.push_back({"every id used up",
                  {WithColumns(stored, {{"id", "9223372036854775807"}})},
                  [this] {
                    StartEditor();
                    Press(kAddRecordButton);
                    Import(Wav("new.wav"));
                    Markers();
                    Press(kSaveButton);
                    EXPECT_TRUE(NewRecordMode) << "nothing was inserted";
                  },
                  {"error\tError\tRecord could not be inserted\\rThe table has no id left for a new record: the "
                   "largest id, 9223372036854775807, is taken.\tok"}});
  rows.push_back({"a real id another program stored, shown, saved and deleted",
                  {stored, SongOf("Other", "Song", "House\\\\other.wav")},
                  [this] {
                    {
                      os::SqliteDb db;
                      ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kReadWrite));
                      for (const char* sql : {"CREATE TABLE copy AS SELECT * FROM music", "DROP TABLE music",
                                              "ALTER TABLE copy RENAME TO music", "UPDATE music SET id=2.5 WHERE id=1"})
                        ASSERT_TRUE(db.Exec(sql)) << sql;
                    }
                    Wav("stored.wav");
                    Wav("other.wav");
                    StartEditor();
                    ASSERT_EQ(gui::GetGadgetItemText(kRecordList, 1, 0), "2.5");
                    Select(1);
                    EXPECT_EQ(gui::GetGadgetText(kArtistField), "Stored");
                    gui::SetGadgetText(kTitleField, "Edited");
                    Press(kSaveButton);
                    EXPECT_EQ(ListRows().at(1).substr(0, 17), "2.5|Stored|Edited");
                    Press(kDeleteRecordButton);
                    EXPECT_EQ(CountRows(), 1);
                    EXPECT_EQ(StoredRow(2).at("artist"), "text:Other");
                  },
                  {},
                  true});
  rows.insert(rows.end(), std::begin(more), std::end(more));
  const test_support::LockedActions actions{[this] { StartEditor(); },
                                            [this] { Select(1); },
                                            [this] { Press(kSaveButton); },
                                            [this] {
                                              Press(kAddRecordButton);
                                              gui::SetGadgetText(kFileField, musicRoot_ + "House\\new.wav");
                                              Markers();
                                            },
                                            [this] { Press(kDeleteRecordButton); },
                                            [] { return RecordSnapshot(); },
                                            [this] { return ListRows().size(); }};
  for (const auto& locked : test_support::LockedDatabaseCases(database_, actions))
    rows.push_back({locked.name, {stored, SongOf("Other", "Song", "House\\\\other.wav")}, locked.run, {locked.box}});
  test_support::RunHostileRows<Song>(rows, [this](const std::vector<Song>& table) { Fresh(table); }, events_, database_,
                                     dir_ / "dialogs.log");
}

// Times no editor writes, stored by another program in every time column of
// the record shown at start-up: the four section markers, or all but them (so
// that the relative markers count from sane anchors), the beat lists and the
// BPM. The editor shows, draws, zooms, previews, selects and checks them with
// every conversion to a column, frame or byte defined (the sanitizer build
// stops at the first that is not), and the view stays on the file.
TEST_F(HostileCollectionTest, TimesBeyondEveryRangeAreDrawnPreviewedAndChecked) {
  constexpr const char* kSections[] = {"introstart", "introend", "breakstart", "breakend"};
  constexpr const char* kOthers[] = {"introprefix",  "breakmute",      "breakcontinue", "introloopstart", "introloopend",
                                     "breakloopstart", "breakloopend", "skipstart",     "skipend",        "bpm"};
  for (const auto& t : test_support::HostileTimes()) {
    for (bool sections : {false, true}) {
      SCOPED_TRACE(std::string(t.text) + (sections ? " in the section markers" : " in the other markers"));
      Song song = SongOf("Stored", "Song", "House\\\\stored.wav");
      for (auto [column, time] : {std::pair{"introstart", "00.00.2000"}, {"introend", "00.00.6000"},
                                  {"breakstart", "00.01.0000"}, {"breakend", "00.01.6000"}})
        song[column] = time;
      for (const char* column : kOthers) song[column] = t.text;
      if (sections)
        for (const char* column : kSections) song[column] = t.text;
      song["introbeatlist"] = song["breakbeatlist"] = std::string(t.text) + "\\n00.00.3000\\n" + t.text;
      Fresh({song});
      Wav("stored.wav");
      StartEditor();
      EXPECT_EQ(gui::GetGadgetText(kArtistField), "Stored");
      ASSERT_NE(WaveView.decodeStream, 0u) << "the waveform is loaded";
      Press(kZoomInButton);
      Press(kZoomFullButton);
      // A preview with the skip range jumping to where the times say, one
      // tick of its play line, and its stop.
      Press(kPlayButton);
      events_.Held([] { OnPreviewTimer(); });
      Press(kPlayButton);
      EXPECT_EQ(gui::GetGadgetText(kPlayButton), "Play");
      // A drag, a double click (a selection up to the nearest marker) and a
      // marker placed at the cursor with its partner.
      Mouse(QEvent::MouseButtonPress, 300, Qt::LeftButton);
      Mouse(QEvent::MouseMove, 400, Qt::LeftButton);
      Mouse(QEvent::MouseButtonRelease, 400, Qt::NoButton);
      Mouse(QEvent::MouseButtonPress, 500, Qt::LeftButton);
      Mouse(QEvent::MouseButtonRelease, 500, Qt::NoButton);
      Mouse(QEvent::MouseButtonDblClick, 500, Qt::LeftButton);
      Mouse(QEvent::MouseButtonRelease, 500, Qt::NoButton);
      Mouse(QEvent::MouseButtonPress, 600, Qt::LeftButton);
      Mouse(QEvent::MouseButtonRelease, 600, Qt::NoButton);
      gui::SetGadgetText(kMarkerKindCombo, "Intro end");
      Press(kAddMarkerButton);
      Press(kSaveButton);
      EXPECT_EQ(gui::GetGadgetText(kViewBeginLabel), "00:00.0000");
      EXPECT_EQ(gui::GetGadgetText(kViewEndLabel), "00:02.0000");
      EXPECT_FALSE(gui::IsGadgetDisabled(kPlayButton));
    }
  }
}

}  // namespace
