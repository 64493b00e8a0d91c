// End to end: a jingle added in the jingles editor (its file chosen through
// the file check, its continue point placed at the cursor and saved) is read
// by the player from the same database, through its start-up list of jingle
// ids and its mix point query, and laid over the outgoing song's break end
// so that its continue point meets it, measured in the rendered mix.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/app_folder.h"
#include "jingles/continue_marker.h"
#include "jingles/jingle_list.h"
#include "jingles/jingle_saving.h"
#include "jingles/jingles_startup.h"
#include "jingles/jingles_window.h"
#include "platform/gui/dialog_script.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "player/mix/transition_jingle.h"
#include "player/mix/transition_state.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "transition_harness.h"

namespace fs = std::filesystem;

namespace {

constexpr double kBreakEnd = 8.0;        // of an even song; it plays at 44100 Hz from output 0
constexpr double kContinuePoint = 1.25;  // of the saved jingle

class JinglePlayedTest : public TransitionTest {
 protected:
  void TearDown() override {
    jingles::CloseJingles(jingles::AudioStart::kSkip);
    for (int w : gui::LiveWindows()) gui::CloseWindow(w);
    gui::DiscardQueuedEvents();
    unsetenv("ORVELLO_UI_SCRIPT");
    unsetenv("ORVELLO_UI_LOG");
    gui::detail::ResetDialogScript();
    TransitionTest::TearDown();
  }

  // SaveInEditor: the editor started in this program's folder on the test's
  // jingles root; a new jingle with file `rel` and its continue point at
  // `cursor`, saved. Returns the id the list shows.
  std::string SaveInEditor(const std::string& rel, const std::string& cursor) {
    const fs::path app = os::NativePath(AppFolder());
    std::ofstream(app / "data" / "config.txt") << "MusicPath: " << musicDir_ << "\r\nJinglesPath: " << jingleDir_
                                               << "\r\n";
    // The editor makes its own database, as on a first start.
    fs::remove(app / "data" / "jingles.sqlite");
    std::ofstream(folder_ + "answers.txt") << jingleDir_ + rel << "\n";
    setenv("ORVELLO_UI_SCRIPT", (folder_ + "answers.txt").c_str(), 1);
    setenv("ORVELLO_UI_LOG", (folder_ + "dialogs.log").c_str(), 1);
    gui::detail::ResetDialogScript();
    EXPECT_EQ(jingles::StartJingles(AppFolder(), jingles::AudioStart::kSkip), jingles::StartOutcome::kRunning);
    jingles::NewJingle();
    jingles::ChooseJingleFile();
    gui::SetGadgetText(jingles::kCursorTimeLabel, cursor);
    jingles::AddContinueMarker();
    EXPECT_EQ(jingles::SaveJingle(), "");
    const std::string id = jingles::SelectedJingleId();
    jingles::CloseJingles(jingles::AudioStart::kSkip);
    std::ifstream log(folder_ + "dialogs.log");
    std::string first;
    std::getline(log, first);
    EXPECT_EQ(first.substr(0, 5), "open\t") << "only the file dialog is shown";
    EXPECT_FALSE(std::getline(log, first)) << first;
    return id;
  }
};

TEST_F(JinglePlayedTest, SavedJinglesContinuePointMeetsTheBreakEnd) {
  FixtureSong outgoing = EvenSong(1.0, 0);
  outgoing.clicks.push_back({kBreakEnd - 0.25, 0, 0.5f});
  FixtureSong incoming = EvenSong(1.0, 1);
  incoming.clicks.clear();
  // The jingle clicks in the right channel 0.25 s before its continue point.
  fs::create_directories(jingleDir_ + "Station");
  WriteJingle("Station/saved.wav", 2.0, {{kContinuePoint - 0.25, 1, 0.5f}});
  const std::string id = SaveInEditor("Station/saved.wav", "00:01.2500");
  ASSERT_EQ(id, "1");

  // The player's start-up list of jingle ids holds the saved one.
  ReadJingleIds(JinglesDatabasePath());
  ASSERT_EQ(JingleCount, 1);
  EXPECT_EQ(std::to_string(JingleIds[0]), id);
  PrepareMix(AddSongs({outgoing, incoming}));
  LayJingle(id);
  const std::vector<float> pcm = Render(1024);
  const auto left = FindClicks(pcm, 0), right = FindClicks(pcm, 1);
  ASSERT_EQ(right.size(), 1u);
  const Onset* partner = ClickAt(left, right[0].frame, 100);
  ASSERT_NE(partner, nullptr);
  EXPECT_LT(std::abs(right[0].frame - partner->frame), 1.0);
  EXPECT_NEAR(partner->frame, Frames(kBreakEnd - 0.25) + kClickHalfWidth * kFixtureRate, 0.05);
}

}  // namespace
