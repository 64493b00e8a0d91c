// "Test transitions" with a stand-in player in the scratch program folder: a
// script that records its process id, working folder and arguments, and
// writes far more to its standard output than a pipe holds.
#include <QTimer>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/record_actions.h"
#include "collection/record_form.h"
#include "collection/test_transitions.h"
#include "collection_fixture.h"
#include "platform/gui/gui.h"

namespace fs = std::filesystem;
using namespace collection;

namespace {

// ValidSong: a song whose intro and break each last 32 beats at `bpm` 128 and
// whose stored BPM is `bpm`, with the id given.
Song SongWithBpm(const std::string& id, const std::string& bpm, const std::string& file) {
  Song s = SongOf("Artist " + id, "Title " + id, file);
  s["id"] = id;
  s["bpm"] = bpm;
  s["introstart"] = "00.10.000";
  s["introend"] = "00.25.000";
  s["breakstart"] = "03.20.000";
  s["breakend"] = "03.35.000";
  return s;
}

// WithoutMarkers: a song whose BPM can only come from its stored value.
Song WithoutMarkers(const std::string& id, const std::string& bpm, const std::string& file) {
  Song s = SongWithBpm(id, bpm, file);
  for (const char* k : {"introstart", "introend", "breakstart", "breakend"}) s[k] = "";
  return s;
}

class TestTransitionsTest : public CollectionTest {
 protected:
  void SetUp() override {
    CollectionTest::SetUp();
    PutStandInPlayer();
    player_ = dir_ / "OrvelloPlayer";
  }
  std::vector<std::string> Run() const { return PlayerRun(); }
  // Expected: the record of a run with these arguments from the program folder.
  std::vector<std::string> Expected(const std::string& id, const std::string& condition, const std::string& pid) const {
    return {pid, fs::canonical(dir_).string(), "3", "[" + id + "]", "[-1]", "[" + condition + "]"};
  }
  // Select: the row of `id` in the record list, as the user selects it.
  void Select(const std::string& id) {
    const auto rows = ListRows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].rfind(id + "|", 0) == 0) return UserSelects(int(i));
    FAIL() << "no row " << id;
  }

  fs::path player_;
};

TEST_F(TestTransitionsTest, ThePlayerGetsTheIdAndTheTempoConditionInTheProgramFolder) {
  AddSongs({SongWithBpm("17", "128", "House\\\\a.wav"), SongWithBpm("20", "126", "House\\\\b.wav"),
            WithoutMarkers("4", "127.5", "House\\\\c.wav")});
  ASSERT_TRUE(Start());
  const struct {
    std::string id, condition;
  } cases[] = {{"17", "_bpm>125_AND_bpm<131"}, {"4", "_bpm>124.5_AND_bpm<130.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ForgetPlayerRun();
    Select(c.id);
    // While the player runs the window is disabled, and an event queued for
    // the editor waits: none of its handlers run.
    bool disabled = false, handled = false;
    gui::BindEvent(gui::kEventFirstCustom + 5, [&] { handled = true; });
    gui::PostEvent(gui::kEventFirstCustom + 5, kCollectionWindow);
    QTimer::singleShot(0, [&] { disabled = gui::IsWindowDisabled(kCollectionWindow) && !handled; });
    TestTransitions();
    EXPECT_TRUE(disabled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(gui::IsWindowDisabled(kCollectionWindow));
    const auto run = Run();
    ASSERT_EQ(run.size(), 6u);
    EXPECT_EQ(run, Expected(c.id, c.condition, run[0]));
    EXPECT_NE(::kill(std::stoi(run[0]), 0), 0) << "the player's process is reaped";
    EXPECT_EQ(Dialogs().size(), 0u);
    gui::DiscardQueuedEvents();
  }
}

TEST_F(TestTransitionsTest, TheButtonSavesTheRecordFirstAndStartsNothingWhenTheSaveFails) {
  AddSongs({SongWithBpm("17", "128", "House\\\\a.wav"), SongWithBpm("20", "129", "House\\\\b.wav")});
  ASSERT_TRUE(Start());
  Select("17");
  gui::SetGadgetText(kArtistField, "Changed Artist");
  OnTestTransitionsButton(0);
  EXPECT_EQ(StoredRow(17)["artist"], "text:Changed Artist");
  EXPECT_EQ(Run().size(), 6u);

  ForgetPlayerRun();
  RecordLoading = true;
  gui::SetGadgetText(kArtistField, "Ignored");
  OnTestTransitionsButton(0);
  RecordLoading = false;
  EXPECT_EQ(StoredRow(17)["artist"], "text:Changed Artist") << "a press while a record loads is ignored";

  gui::SetGadgetText(kFileField, "");
  OnTestTransitionsButton(0);
  ASSERT_FALSE(Dialogs().empty());
  EXPECT_EQ(Dialogs().back().rfind("warning\tWarning\tThe following error(s) must be corrected:", 0), 0u);
  EXPECT_TRUE(Run().empty());
}

TEST_F(TestTransitionsTest, AMissingPlayerOrPartnerShowsItsBoxAndStartsNothing) {
  const std::string noPartner = "warning\tWarning\tAdd first another record with a BPM between 125.00 and 131.00\tok";
  const struct {
    const char* what;
    std::vector<Song> others;
    bool playerThere;
    std::string box;  // "" when the player starts
  } cases[] = {
      {"no other song", {}, true, noPartner},
      {"partner at the upper bound", {SongWithBpm("20", "131", "House\\\\b.wav")}, true, noPartner},
      {"partner at the lower bound", {SongWithBpm("20", "125", "House\\\\b.wav")}, true, noPartner},
      {"partner without a file", {SongWithBpm("20", "129", "")}, true, noPartner},
      {"partner just inside", {SongWithBpm("20", "130.99", "House\\\\b.wav")}, true, ""},
      {"player missing", {SongWithBpm("20", "129", "House\\\\b.wav")}, false,
       "error\tWarning\t" + app_ + "OrvelloPlayer not found\tok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::vector<Song> songs = {SongWithBpm("17", "128", "House\\\\a.wav")};
    songs.insert(songs.end(), c.others.begin(), c.others.end());
    AddSongs(songs);
    if (!c.playerThere) fs::remove(player_);
    ASSERT_TRUE(Start());
    Select("17");
    Answers({"ok"});
    TestTransitions();
    if (c.box.empty()) {
      EXPECT_EQ(Run().size(), 6u);
      EXPECT_TRUE(Dialogs().empty());
    } else {
      EXPECT_TRUE(Run().empty());
      EXPECT_EQ(Dialogs(), std::vector<std::string>{c.box});
    }
    EXPECT_FALSE(gui::IsWindowDisabled(kCollectionWindow));
  }
}

TEST_F(TestTransitionsTest, APlayerThatCannotBeStartedSaysSoAndTheWindowIsEnabledAgain) {
  AddSongs({SongWithBpm("17", "128", "House\\\\a.wav"), SongWithBpm("20", "129", "House\\\\b.wav")});
  ::chmod(player_.c_str(), 0644);
  ASSERT_TRUE(Start());
  Select("17");
  Answers({"ok"});
  TestTransitions();
  EXPECT_EQ(Dialogs(), std::vector<std::string>{"error\tError\tOrvello Player could not be executed\tok"});
  EXPECT_FALSE(gui::IsWindowDisabled(kCollectionWindow));
  EXPECT_TRUE(Run().empty());
}

TEST_F(TestTransitionsTest, TheSongTriedIsTheFormsWhateverRowIsSelected) {
  const struct {
    const char* name;
    std::function<void()> before;
    bool runs;
  } cases[] = {
      // Another row selected by the program (no change event): the form still holds 17.
      {"another row selected", [] { gui::SetGadgetState(kRecordList, 1); }, true},
      {"no row selected", [] { gui::SetGadgetState(kRecordList, -1); }, true},
      // A form without a stored record has no song to try.
      {"new record", [] { NewRecord(); }, false},
      {"its record deleted", [] { DeleteRecord(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForgetPlayerRun();
    fs::remove(database_);
    fs::remove(dir_ / "data" / "settings.txt");
    AddSongs({SongWithBpm("17", "128", "House\\\\a.wav"), SongWithBpm("20", "129", "House\\\\b.wav")});
    ASSERT_TRUE(Start());
    ASSERT_EQ(gui::GetGadgetText(kArtistField), "Artist 17");
    c.before();
    TestTransitions();
    const auto run = Run();
    if (c.runs) {
      ASSERT_EQ(run.size(), 6u);
      EXPECT_EQ(run, Expected("17", "_bpm>125_AND_bpm<131", run[0]));
    } else {
      EXPECT_TRUE(run.empty());
    }
    EXPECT_TRUE(Dialogs().empty());
    CloseCollection(AudioStart::kSkip);
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  }
}

}  // namespace
