// The main window: layouts and the handlers, with the fake audio engine and
// the offscreen GUI platform.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/audio_library.h"
#include "common/ui_scaling.h"
#include "fake_audio.h"
#include "platform/gui/gui.h"
#include "player/program/command_line.h"
#include "player/windows/main_window.h"
#include "player/settings/mix_settings.h"
#include "player/mix/new_mix.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/songs/song_database.h"
#include "player/songs/playlist_table.h"
#include "player/windows/playlist_lists.h"
#include "player_fixture.h"

namespace gui::detail {
// The tests call this with every change of ORVELLO_UI_SCRIPT, and at set-up and tear-down, so the
// dialog answers always follow that variable as it stands.
void ResetDialogScript();
}

namespace {

// Each test gets its own dialog log, no answer script, an empty command line and scale factors of
// 1 with gadget heights at 0.9. The layout numbers checked below hold only for these settings.
class MainWindowTest : public PlayerTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because folder_, used for the log path, comes from it.
    PlayerTest::SetUp();
    logPath_ = folder_ + "dialogs.log";
    // Each dialog the GUI platform shows is written to this file; DialogLog reads it back.
    setenv("ORVELLO_UI_LOG", logPath_.c_str(), 1);
    // With no script, a question stays unanswered. PauseWhileBroadcastingAsksFirst relies on that
    // to keep the mix playing.
    unsetenv("ORVELLO_UI_SCRIPT");
    gui::detail::ResetDialogScript();
    // CreateMainWindow picks its button layout from the command line (see
    // TestLayoutWithASongUnderTest), so each test starts with none.
    PlayerCommandLine.clear();
    ResetScaleFactors();
    SetWindowScale(1, 1, 1, 1);
    SetGadgetScale(1, 1, 1, 0.9f, 1);
  }
  void TearDown() override {
    // The window is closed before the base tear-down runs. The script state and command line are
    // cleared so the next test starts as SetUp expects.
    gui::CloseWindow(kMainWindow);
    unsetenv("ORVELLO_UI_LOG");
    gui::detail::ResetDialogScript();
    PlayerCommandLine.clear();
    PlayerTest::TearDown();
  }
  // Returns the whole log as one string. It is empty when no dialog has written to the file, which
  // MainLoopShowsTheWindowAndEndsOnClose checks.
  std::string DialogLog() {
    std::ifstream in(logPath_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A prepared random mix of `rows` rows in an open window.
  void PrepareMix(int rows) {
    MixSettings.LastSongsToIgnore = 0;
    // A text of "0" means no maximum, which gives 999 rows (see ReservedRowCannotBeChosen).
    MixSettings.MaxSongs = std::to_string(rows);
    std::vector<TestSong> songs = SpreadSongs(4);
    songs[1].introend = 27.5;
    AddSongs(songs);
    // Window first, then the mix, then the refresh, so the new rows reach both lists.
    CreateMainWindow();
    StartNewMix();
    RefreshPlaylistLists();
  }
  // Both readers take the engine lock, as the mixing side may change these. Current returns a copy
  // of the deck.
  uint32_t Mixer() {
    auto lock = LockEngine();
    return MixerHandle;
  }
  SongRecord Current() {
    auto lock = LockEngine();
    return Decks[static_cast<size_t>(CurrentDeck)];
  }
  std::string logPath_;
};

TEST_F(MainWindowTest, NormalLayout) {
  // The window stays hidden until the main loop shows it on its first pass (see
  // MainLoopShowsTheWindowAndEndsOnClose).
  CreateMainWindow();
  EXPECT_EQ(gui::GetWindowTitle(kMainWindow), "Orvello Player v1.48");
  EXPECT_TRUE(gui::IsWindowHidden(kMainWindow));
  EXPECT_EQ(gui::WindowWidth(kMainWindow), 610);
  EXPECT_EQ(gui::WindowHeight(kMainWindow), 445);
  struct Control {
    int gadget, x, y, w, h;
    bool hidden;
  };
  // The four buttons are 50 wide and start 60 apart at 370, 430, 490 and 550. The last one ends at
  // 600, ten pixels inside the 610-wide window, the same margin as the playlist's 10 + 590.
  for (const Control& c : {Control{kGadgetHelpButton, 370, 405, 50, 27, false},
                           Control{kGadgetNewMixButton, 430, 405, 50, 27, false},
                           Control{kGadgetPlayPauseButton, 490, 405, 50, 27, false},
                           Control{kGadgetSaveButton, 550, 405, 50, 27, false},
                           Control{kGadgetPlaylist, 10, 120, 590, 261, false},
                           Control{kGadgetWorkingList, 10, 120, 590, 243, true},
                           Control{kGadgetRecordLabel, 10, 395, 190, 27, true},
                           Control{kGadgetBroadcastLabel, 10, 395, 130, 27, true},
                           Control{kGadgetSleeve, 10, 10, 100, 90, false}}) {
    // Each failure is labelled with the gadget number, so a wrong row of the table can be found.
    EXPECT_EQ(gui::GadgetX(c.gadget), c.x) << c.gadget;
    EXPECT_EQ(gui::GadgetY(c.gadget), c.y) << c.gadget;
    EXPECT_EQ(gui::GadgetWidth(c.gadget), c.w) << c.gadget;
    EXPECT_EQ(gui::GadgetHeight(c.gadget), c.h) << c.gadget;
    EXPECT_EQ(gui::IsGadgetHidden(c.gadget), c.hidden) << c.gadget;
  }
  EXPECT_EQ(gui::GetGadgetText(kGadgetPlayPauseButton), "Play");
  // The visible playlist shows the first 5 of the working list's 21 columns.
  EXPECT_EQ(gui::CountListColumns(kGadgetPlaylist), 5);
  EXPECT_EQ(gui::CountListColumns(kGadgetWorkingList), 21);
  EXPECT_EQ(gui::GetListColumnTitle(kGadgetWorkingList, 20), "Shorten");
  EXPECT_EQ(gui::GetListColumnWidth(kGadgetPlaylist, 1), 349);
  // The volume starts at full, and its tooltip shows the slider value as text.
  EXPECT_EQ(gui::GetGadgetState(kGadgetVolumeBar), 100);
  EXPECT_EQ(gui::GetGadgetToolTip(kGadgetVolumeBar), "100");
  // The registry keeps the names the controls are known by, such as the play button's.
  EXPECT_EQ(GadgetRegistry[RegistryKey(kGadgetPlayPauseButton)].name, "#Button_Pauze");
  EXPECT_EQ(WindowRegistry[RegistryKey(kMainWindow)].name, "#Window");
}

// Every control as created: number, registered name, kind, geometry (heights
// scaled by 0.9, a half to the even neighbour), text and visibility.
TEST_F(MainWindowTest, EveryControlOfTheWindow) {
  CreateMainWindow();
  struct Control {
    int gadget;
    std::string name;
    gui::Kind kind;
    int x, y, w, h;
    std::string text;
    bool hidden;
  };
  const std::vector<Control> controls = {
      {25, "#ListviewVisible", gui::Kind::kReportList, 10, 120, 590, 261, "No.", false},
      {24, "#Listview", gui::Kind::kReportList, 10, 120, 590, 243, "No.", true},
      {5, "#Label_CurrentSong_FileName", gui::Kind::kLabel, 120, 10, 470, 27, "", false},
      {8, "#Label_Year", gui::Kind::kLabel, 120, 30, 470, 27, "", false},
      {9, "#Label_BPM", gui::Kind::kLabel, 120, 50, 470, 22, "", false},
      {7, "#Label_NextSong_Countdown", gui::Kind::kLabel, 550, 74, 60, 27, "", false},
      {15, "#LabelTime", gui::Kind::kLabel, 120, 74, 40, 27, "", false},
      {16, "#LabelPlaytime", gui::Kind::kLabel, 330, 96, 40, 22, "", false},
      {23, "#Button_Help", gui::Kind::kButton, 370, 405, 50, 27, "Help", false},
      {20, "#Button_NewMix", gui::Kind::kButton, 430, 405, 50, 27, "New", false},
      {21, "#Button_Pauze", gui::Kind::kButton, 490, 405, 50, 27, "Play", false},
      {22, "#Button_Save", gui::Kind::kButton, 550, 405, 50, 27, "Save", false},
      {11, "#Label_Volume", gui::Kind::kLabel, 220, 395, 50, 27, "Volume", false},
      {18, "#TrackbarVol", gui::Kind::kTrackBar, 220, 410, 110, 27, "", false},
      {17, "#Trackbar", gui::Kind::kTrackBar, 165, 72, 380, 27, "", false},
      {13, "#Label_Record", gui::Kind::kLabel, 10, 395, 190, 27, "\xE2\x96\xA0 Saving, please wait...", true},
      {14, "#Label_Broadcast", gui::Kind::kLabel, 10, 395, 130, 27, "\xE2\x96\xA0 Broadcasting", true},
      {19, "#SleevePic", gui::Kind::kImage, 10, 10, 100, 90, "", false},
  };
  for (const Control& c : controls) {
    EXPECT_EQ(GadgetRegistry[RegistryKey(c.gadget)].name, c.name);
    EXPECT_EQ(gui::GadgetKind(c.gadget), c.kind) << c.name;
    EXPECT_EQ(gui::GadgetX(c.gadget), c.x) << c.name;
    EXPECT_EQ(gui::GadgetY(c.gadget), c.y) << c.name;
    EXPECT_EQ(gui::GadgetWidth(c.gadget), c.w) << c.name;
    EXPECT_EQ(gui::GadgetHeight(c.gadget), c.h) << c.name;
    // Track bars and images carry no text, so for them only geometry and visibility are compared.
    if (c.kind != gui::Kind::kTrackBar && c.kind != gui::Kind::kImage) {
      EXPECT_EQ(gui::GetGadgetText(c.gadget), c.text) << c.name;
    }
    EXPECT_EQ(gui::IsGadgetHidden(c.gadget), c.hidden) << c.name;
  }
  // Only its presence is checked, not its wording.
  EXPECT_FALSE(gui::GetGadgetText(kGadgetCopyrightLabel).empty());  // the maker line
  EXPECT_EQ(gui::GadgetX(kGadgetCopyrightLabel), 10);
  EXPECT_EQ(gui::GadgetY(kGadgetCopyrightLabel), 415);
  EXPECT_EQ(gui::GadgetWidth(kGadgetCopyrightLabel), 200);

  EXPECT_EQ(gui::GetGadgetFont(kGadgetSongLabel), gui::FontHandle(kSongTitleFont));
  EXPECT_NE(gui::FontHandle(kSongTitleFont), 0u);
  EXPECT_EQ(gui::GetGadgetAttribute(kGadgetVolumeBar, gui::Attribute::kMinimum), 0);
  EXPECT_EQ(gui::GetGadgetAttribute(kGadgetVolumeBar, gui::Attribute::kMaximum), 100);
  // A new window's position bar has a maximum of 0 until a song sets its length.
  EXPECT_EQ(gui::GetGadgetAttribute(kGadgetPositionBar, gui::Attribute::kMaximum), 0);

  const std::vector<std::string> titles = {
      "No.", "Song", "Time", "BPM", "Pitch", "Jingle", "Intro start", "Intro end", "Break start", "Break end",
      "Samplerate", "Orig.BPM", "Intro loop begin", "Intro loop end", "Intro loop repeat", "Break loop begin",
      "Break loop end", "Break loop repeat", "Start time", "ID", "Shorten"};
  // The working list's column 1 (Song) is 354 wide and every other column 50. The visible list
  // uses the same first five titles with its own widths.
  for (int c = 0; c < 21; ++c) {
    EXPECT_EQ(gui::GetListColumnTitle(kGadgetWorkingList, c), titles[static_cast<size_t>(c)]);
    EXPECT_EQ(gui::GetListColumnWidth(kGadgetWorkingList, c), c == 1 ? 354 : 50) << c;
  }
  const std::vector<int> visibleWidths = {50, 349, 50, 60, 60};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(gui::GetListColumnTitle(kGadgetPlaylist, c), titles[static_cast<size_t>(c)]);
    EXPECT_EQ(gui::GetListColumnWidth(kGadgetPlaylist, c), visibleWidths[static_cast<size_t>(c)]) << c;
  }
}

TEST_F(MainWindowTest, TestLayoutWithASongUnderTest) {
  // A song number first puts the window in its test layout. Help and Play take the two rightmost
  // places, and New and Save are hidden.
  PlayerCommandLine = {"17", "-1", "_bpm>125_AND_bpm<131"};
  CreateMainWindow();
  EXPECT_EQ(gui::GadgetX(kGadgetHelpButton), 490);
  EXPECT_EQ(gui::GadgetX(kGadgetPlayPauseButton), 550);
  EXPECT_TRUE(gui::IsGadgetHidden(kGadgetNewMixButton));
  EXPECT_TRUE(gui::IsGadgetHidden(kGadgetSaveButton));
  EXPECT_FALSE(gui::IsGadgetHidden(kGadgetHelpButton));

  // "-1" is a random test mix: the normal places.
  PlayerCommandLine = {"-1", "-1", "_bpm>125_AND_bpm<131"};
  // The window is created again with the new command line, which lays it out anew.
  CreateMainWindow();
  EXPECT_EQ(gui::GadgetX(kGadgetHelpButton), 370);
  EXPECT_FALSE(gui::IsGadgetHidden(kGadgetSaveButton));
}

TEST_F(MainWindowTest, BroadcastLabelShowsWhileBroadcasting) {
  // The label is shown because broadcasting is already set when the window is created.
  MixSettings.Broadcast = 1;
  CreateMainWindow();
  EXPECT_FALSE(gui::IsGadgetHidden(kGadgetBroadcastLabel));
}

TEST_F(MainWindowTest, ListsShowTheWorkingTable) {
  PrepareMix(6);
  EXPECT_EQ(gui::CountGadgetItems(kGadgetPlaylist), 6);
  EXPECT_EQ(gui::CountGadgetItems(kGadgetWorkingList), 6);
  // Row numbers are 1-based and three digits wide, so row index 2 shows "003". The working list
  // carries the full rate, here the 44100 Hz the fake reports.
  EXPECT_EQ(gui::GetGadgetItemText(kGadgetPlaylist, 2, 0), "003");
  EXPECT_EQ(gui::GetGadgetItemText(kGadgetPlaylist, 0, 4), "+0.00%");
  EXPECT_EQ(gui::GetGadgetItemText(kGadgetWorkingList, 0, 10), "44100");
  EXPECT_EQ(gui::GetGadgetState(kGadgetPlaylist), 0);
  EXPECT_EQ(gui::GetGadgetState(kGadgetWorkingList), 0);
}

TEST_F(MainWindowTest, PlayAndPause) {
  PrepareMix(3);
  // Each click toggles. The button text names what the next click does, and Save can be used only
  // while paused.
  OnPlayPauseButton();
  EXPECT_EQ(FakeAudio().streams[Mixer()].state, BASS_ACTIVE_PLAYING);
  EXPECT_EQ(gui::GetGadgetText(kGadgetPlayPauseButton), "Pause");
  EXPECT_TRUE(gui::IsGadgetDisabled(kGadgetSaveButton));
  EXPECT_EQ(BusyFlag.load(), 0);
  OnPlayPauseButton();
  EXPECT_EQ(FakeAudio().streams[Mixer()].state, BASS_ACTIVE_PAUSED);
  EXPECT_EQ(gui::GetGadgetText(kGadgetPlayPauseButton), "Play");
  EXPECT_FALSE(gui::IsGadgetDisabled(kGadgetSaveButton));
  EXPECT_EQ(BusyFlag.load(), 1);
}

TEST_F(MainWindowTest, PauseWhileBroadcastingAsksFirst) {
  PrepareMix(3);
  MixSettings.Broadcast = 1;
  // With broadcasting on, pausing first asks a yes/no question. With no script it gets no answer,
  // and that leaves the mix playing. ConfirmClosing likewise gets no yes.
  OnPlayPauseButton();  // play
  OnPlayPauseButton();  // the question is not answered: nothing changes
  EXPECT_EQ(FakeAudio().streams[Mixer()].state, BASS_ACTIVE_PLAYING);
  EXPECT_EQ(gui::GetGadgetText(kGadgetPlayPauseButton), "Pause");
  EXPECT_NE(DialogLog().find("warning-yesno\tWarning\tAre you sure you want to pause"), std::string::npos)
      << DialogLog();
  EXPECT_FALSE(ConfirmClosing());
}

TEST_F(MainWindowTest, VolumeSlider) {
  PrepareMix(2);
  // The 0 to 100 slider maps to a mixer volume of 0 to 1, so 35 becomes 0.35.
  gui::SetGadgetState(kGadgetVolumeBar, 35);
  OnVolumeTrackbar();
  EXPECT_FLOAT_EQ(FakeAudio().streams[Mixer()].volume, 0.35f);
  EXPECT_EQ(gui::GetGadgetToolTip(kGadgetVolumeBar), "35");
}

TEST_F(MainWindowTest, PositionSliderCountsWithoutTheSkippedStretch) {
  PrepareMix(2);
  // Row 0 skips 12 s from one minute in. The slider counts seconds of the song without that
  // stretch, and the fake counts 8 bytes a frame at 44100 Hz.
  SetPlaylistCell(0, kColShorten, "12");
  {
    auto lock = LockEngine();
    Decks[static_cast<size_t>(CurrentDeck)].skipstart = "01.00.0000";
  }
  gui::SetGadgetAttribute(kGadgetPositionBar, gui::Attribute::kMaximum, 600);
  const uint32_t stream = Current().channel;
  // BusyFlag is cleared as while playing (see PlayAndPause).
  BusyFlag = 0;
  // A slider value of 100 lies past the skip start at 60 s, so it maps to 100 + 12 = 112 s, which
  // is 112 × 352800 bytes. A value of 50 lies before it and stays 50 s.
  for (auto [slider, seconds] : {std::pair{100, 112}, std::pair{50, 50}}) {
    gui::SetGadgetState(kGadgetPositionBar, slider);
    OnPositionTrackbar();
    EXPECT_EQ(FakeAudio().streams[stream].position, static_cast<uint64_t>(seconds) * 44100 * 8);
  }
  EXPECT_EQ(gui::GetGadgetToolTip(kGadgetPositionBar), "00:50");
  // While a transition runs, a slider move is ignored and the song stays at 50 s.
  MixingFlag = 1;
  gui::SetGadgetState(kGadgetPositionBar, 200);
  OnPositionTrackbar();
  EXPECT_EQ(FakeAudio().streams[stream].position, 50u * 44100 * 8);
  MixingFlag = 0;
}

TEST_F(MainWindowTest, JumpLoadsTheRowAtItsIntroEndAndStaysPaused) {
  PrepareMix(8);
  // The jump loads the row's song into the current deck at its intro end and the following row's
  // song into the next deck. For example, an intro end of 20 s gives 20 × 44100 × 8 = 7056000
  // bytes.
  gui::SetGadgetState(kGadgetPlaylist, 5);
  OnPlaylistRowChange(gui::kTypeChange);
  SongRecord cur = Current();
  // The lock is held for the rest of the test, because the fake's streams and the decks are read
  // together.
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 5);
  EXPECT_EQ(cur.id, PlaylistIds[5]);
  const FakeStream& s = FakeAudio().streams[cur.channel];
  EXPECT_EQ(s.mixer, MixerHandle);
  EXPECT_EQ(s.position, static_cast<uint64_t>(cur.introend * 44100) * 8);
  // A state of 0 means the mixer was never started. The jump does not start it.
  EXPECT_EQ(FakeAudio().streams[MixerHandle].state, 0u);  // still stopped/paused
  EXPECT_EQ(Decks[static_cast<size_t>(NextDeck)].id, PlaylistIds[6]);
  EXPECT_EQ(SuppressJumpLogFlag.load(), 0);
  // The jump's own status run has published the song it jumped to.
  EXPECT_EQ(NewSongFlag.load(), 0);
  EXPECT_EQ(gui::GetGadgetText(kGadgetSongLabel), cur.artist + " - " + cur.title);
  EXPECT_EQ(MixingFlag.load(), 0);
}

// A pre-roll or mix point that fires while the jump takes the old songs out
// of the mixer sets MixingFlag again; the jump clears it only once both are
// out, so no transition display is left standing after it.
BASS_Mixer_ChannelRemove_Proc* g_fake_remove = nullptr;
BOOL RemoveWhileACallbackFires(DWORD handle) {
  MixingFlag = 1;
  return g_fake_remove(handle);
}

TEST_F(MainWindowTest, JumpClearsTheMixingFlagAfterTheDecksAreOut) {
  PrepareMix(8);
  // The entry is swapped only for the jump and put back before the checks.
  g_fake_remove = BASS_Mixer_ChannelRemove;
  BASS_Mixer_ChannelRemove = RemoveWhileACallbackFires;
  gui::SetGadgetState(kGadgetPlaylist, 3);
  OnPlaylistRowChange(gui::kTypeChange);
  BASS_Mixer_ChannelRemove = g_fake_remove;
  EXPECT_EQ(MixingFlag.load(), 0);
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 3);
}

// A jump in an ID-list mix: the row's Samplerate becomes the rate and the
// stream's frequency, its Orig.BPM the mix BPM, and the list goes on after it.
TEST_F(MainWindowTest, JumpInAnIdListMixTakesTheRowsRateAndContinuesAfterIt) {
  std::vector<TestSong> songs = SpreadSongs(4);
  songs[2].introend = 25;  // a 15 s intro after a 16 s break: a rate of its own
  const std::vector<int64_t> ids = AddSongs(songs);
  std::string sequence;
  // Five entries over four songs, with ids[1] played twice. Dropping the last comma gives
  // "a,b,c,d,b".
  for (int64_t id : {ids[0], ids[1], ids[2], ids[3], ids[1]}) sequence += std::to_string(id) + ",";
  sequence.pop_back();
  MixSettings.MixSequence = sequence;
  CreateMainWindow();
  StartNewMix();
  RefreshPlaylistLists();
  ASSERT_EQ(PlaylistTableRowCount(), 5);
  // These cells are read before the jump, so the values are what the row held.
  const int64_t rate = PlaylistCellInt(2, kColSamplerate);
  const double bpm = PlaylistCellDouble(2, kColOrigBpm);
  gui::SetGadgetState(kGadgetPlaylist, 2);
  OnPlaylistRowChange(gui::kTypeChange);
  const SongRecord cur = Current();
  auto lock = LockEngine();
  EXPECT_EQ(cur.id, ids[2]);
  EXPECT_EQ(CurrentRate, rate);
  EXPECT_FLOAT_EQ(FakeAudio().streams[cur.channel].freq, static_cast<float>(rate));
  EXPECT_DOUBLE_EQ(MixBpm, bpm);
  EXPECT_EQ(Decks[static_cast<size_t>(NextDeck)].id, ids[3]);
  EXPECT_EQ(IdListIndex, 4);  // row + 1, then one past the id just loaded
}

// A playing mixer mixes a source from the moment it is plugged in, so the
// jump's song must already stand at its start position and rate by then.
struct PlugState {
  uint32_t stream = 0;
  uint64_t position = 0;
  float freq = 0;
};
// Points to the test's vector only for the length of the jump.
std::vector<PlugState>* g_plugs = nullptr;
BASS_Mixer_StreamAddChannel_Proc* g_realAddChannel = nullptr;
BOOL RecordingAddChannel(HSTREAM mixer, DWORD channel, DWORD flags) {
  // Reads the fake's stream before forwarding, so the record shows the state the mixer first mixes
  // from.
  const FakeStream& s = FakeAudio().streams[channel];
  g_plugs->push_back({channel, s.position, s.freq});
  return g_realAddChannel(mixer, channel, flags);
}

TEST_F(MainWindowTest, JumpPlugsTheSongInAtItsStartPositionAndRate) {
  PrepareMix(6);
  OnPlayPauseButton();  // playing
  std::vector<PlugState> plugs;
  g_plugs = &plugs;
  g_realAddChannel = BASS_Mixer_StreamAddChannel;
  BASS_Mixer_StreamAddChannel = &RecordingAddChannel;
  gui::SetGadgetState(kGadgetPlaylist, 3);
  OnPlaylistRowChange(gui::kTypeChange);
  BASS_Mixer_StreamAddChannel = g_realAddChannel;
  g_plugs = nullptr;
  const SongRecord cur = Current();
  // Only the jumped-to song is plugged in during the jump, and the mixer keeps playing throughout.
  ASSERT_EQ(plugs.size(), 1u);
  EXPECT_EQ(plugs[0].stream, cur.channel);
  EXPECT_EQ(plugs[0].position, static_cast<uint64_t>(cur.introend * 44100) * 8);
  EXPECT_FLOAT_EQ(plugs[0].freq, static_cast<float>(PlaylistCellInt(3, kColSamplerate)));
  EXPECT_EQ(FakeAudio().streams[Mixer()].state, BASS_ACTIVE_PLAYING);
}

TEST_F(MainWindowTest, JumpToRowZeroOfAnUnbuiltMixPlaysFromTheFileStart) {
  PrepareMix(4);
  OnPlayPauseButton();
  // Row 0 starts its file at byte 0, not at the intro end as the later rows do.
  gui::SetGadgetState(kGadgetPlaylist, 0);
  OnPlaylistRowChange(gui::kTypeChange);
  auto lock = LockEngine();
  const FakeStream& s = FakeAudio().streams[Decks[static_cast<size_t>(CurrentDeck)].channel];
  EXPECT_EQ(s.position, 0u);
  EXPECT_EQ(FakeAudio().streams[MixerHandle].state, BASS_ACTIVE_PLAYING);
}

TEST_F(MainWindowTest, ReservedRowCannotBeChosen) {
  PrepareMix(0);  // no maximum: 999 rows
  ASSERT_EQ(PlaylistTableRowCount(), 999);
  const uint32_t before = Current().channel;
  // Row 998, the last of 999, cannot be chosen. A warning is shown, both lists go back to the
  // playing row 0, and the decks stay as they were.
  gui::SetGadgetState(kGadgetPlaylist, 998);
  OnPlaylistRowChange(gui::kTypeChange);
  EXPECT_NE(DialogLog().find("warning\tSong disabled\tThe last song in the playlist is not playable yet (reserved "
                             "for the next playlist)"),
            std::string::npos)
      << DialogLog();
  EXPECT_EQ(gui::GetGadgetState(kGadgetPlaylist), 0);
  EXPECT_EQ(gui::GetGadgetState(kGadgetWorkingList), 0);
  EXPECT_EQ(Current().channel, before);
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 0);
}

TEST_F(MainWindowTest, NoSelectedRowNoJump) {
  PrepareMix(4);
  const uint32_t before = Current().channel;
  // With no row selected the handler does nothing. The old stream stays loaded and is not freed.
  gui::SetGadgetState(kGadgetPlaylist, -1);
  OnPlaylistRowChange(gui::kTypeChange);
  EXPECT_EQ(Current().channel, before);
  EXPECT_FALSE(FakeAudio().streams[before].freed);
}

TEST_F(MainWindowTest, JumpAfterRegenerationUsesTheRowNotItsNumberText) {
  PrepareMix(6);
  // A rebuilt playlist keeps the running "No." texts of the old one.
  for (int64_t r = 0; r < 6; ++r) SetPlaylistCell(r, kColNo, std::to_string(900 + r));
  RegeneratedFlag = 1;
  RefreshPlaylistLists();
  gui::SetGadgetState(kGadgetPlaylist, 2);
  OnPlaylistRowChange(gui::kTypeChange);
  auto lock = LockEngine();
  EXPECT_EQ(PlaylistPos, 2);
  RegeneratedFlag = 0;
}

TEST_F(MainWindowTest, MainLoopShowsTheWindowAndEndsOnClose) {
  PrepareMix(3);
  // The first pass shows the window and clears the flag. The posted close then ends the loop
  // without any dialog, as broadcasting is off.
  FirstPassFlag = 1;
  gui::PostEvent(gui::kEventCloseWindow, kMainWindow);
  RunMainLoop();
  EXPECT_EQ(FirstPassFlag.load(), 0);
  EXPECT_FALSE(gui::IsWindowHidden(kMainWindow));
  EXPECT_TRUE(DialogLog().empty());
}

// The closing frees, in order, the current deck's stream, the next deck's and
// the mixer, with the song database already closed, and then the output.
std::vector<std::string>* g_closingCalls = nullptr;
BOOL RecordStreamFree(HSTREAM h) {
  // The query finds a row only while the song database is open, so each record shows whether the
  // free came before the database closed.
  const bool dbOpen = QueryFirstSongRow("SELECT 1").found;
  g_closingCalls->push_back("free " + std::to_string(h) + (dbOpen ? " with the database open" : ""));
  // Reports success without freeing anything, so only the order of calls is recorded.
  return TRUE;
}
BOOL RecordFree() {
  g_closingCalls->push_back("output");
  return TRUE;
}

TEST_F(MainWindowTest, ClosingOrder) {
  PrepareMix(3);
  uint32_t current = 0, next = 0, mixer = 0;
  {
    auto lock = LockEngine();
    current = Decks[static_cast<size_t>(CurrentDeck)].channel;
    next = Decks[static_cast<size_t>(NextDeck)].channel;
    mixer = MixerHandle;
  }
  ASSERT_NE(current, 0u);
  ASSERT_NE(next, 0u);
  ASSERT_NE(mixer, 0u);
  std::vector<std::string> calls;
  g_closingCalls = &calls;
  auto* const savedStreamFree = BASS_StreamFree;
  auto* const savedFree = BASS_Free;
  BASS_StreamFree = &RecordStreamFree;
  BASS_Free = &RecordFree;
  ClosePlayer();
  BASS_StreamFree = savedStreamFree;
  BASS_Free = savedFree;
  g_closingCalls = nullptr;
  // No entry carries the database suffix, so every free came after the database closed. The output
  // is freed last.
  EXPECT_EQ(calls, (std::vector<std::string>{"free " + std::to_string(current), "free " + std::to_string(next),
                                              "free " + std::to_string(mixer), "output"}));
}

TEST_F(MainWindowTest, ClosingWhileBroadcastingAsksUntilYes) {
  PrepareMix(3);
  MixSettings.Broadcast = 1;
  const std::string script = folder_ + "answers.txt";
  // The first close is answered "no" and the mix goes on. The second is answered "yes", which ends
  // the main loop. Both answers appear in the log after a tab.
  std::ofstream(script) << "no\nyes\n";
  setenv("ORVELLO_UI_SCRIPT", script.c_str(), 1);
  gui::detail::ResetDialogScript();
  gui::PostEvent(gui::kEventCloseWindow, kMainWindow);
  gui::PostEvent(gui::kEventCloseWindow, kMainWindow);
  RunMainLoop();
  const std::string log = DialogLog();
  EXPECT_NE(log.find("Are you sure you want to stop broadcasting?\tno"), std::string::npos) << log;
  EXPECT_NE(log.find("Are you sure you want to stop broadcasting?\tyes"), std::string::npos) << log;
  unsetenv("ORVELLO_UI_SCRIPT");
}

}  // namespace
