// The status tick in the main window, with the fake audio engine: the song
// display and the publication of a new song, the transition display, the
// empty mix and a song that has played to its end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/number_text.h"
#include "common/ui_scaling.h"
#include "fake_audio.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "platform/os/jpeg_image.h"
#include "platform/os/native_path.h"
#include "player/mix/new_mix.h"
#include "player/mix/transition_jingle.h"
#include "player/on_air/status_tick.h"
#include "player/program/command_line.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_rows.h"
#include "player/songs/playlist_table.h"
#include "player/windows/main_window.h"
#include "player/windows/playlist_lists.h"
#include "player_fixture.h"
#include "tests/support/pipe_watch.h"
#include "tools/demo_collection/sleeve_jpeg.h"

namespace {

class StatusWindowTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    PlayerCommandLine.clear();
    ResetScaleFactors();
    SetWindowScale(1, 1, 1, 1);
    SetGadgetScale(1, 1, 1, 0.9f, 1);
    std::filesystem::create_directories(folder_ + "www");
    PathConfig.WwwPath = os::SystemPath(folder_ + "www") + "\\";
    MixSettings.LastSongsToIgnore = 0;
  }
  void TearDown() override {
    gui::CloseWindow(kMainWindow);
    PlayerTest::TearDown();
  }
  void Prepare(std::vector<TestSong> songs, int rows) {
    MixSettings.MaxSongs = std::to_string(rows);
    AddSongs(songs);
    CreateMainWindow();
    StartNewMix();
    RefreshPlaylistLists();
  }
  SongRecord Deck(bool current) {
    auto lock = LockEngine();
    return Decks[static_cast<size_t>(current ? CurrentDeck : NextDeck)];
  }
  static std::string Text(int gadget) { return gui::GetGadgetText(gadget); }
  static int64_t SliderAttribute(gui::Attribute a) { return gui::GetGadgetAttribute(kGadgetPositionBar, a); }
};

std::vector<TestSong> TaggedSongs() {
  std::vector<TestSong> songs = SpreadSongs(4);
  for (auto& s : songs) {
    s.artist = "Artist & Co";
    s.title = "Title <1>";
    s.year = 1999;
    s.label = "Acme";
    s.catno = "AC 12";
    s.country = "UK";
    s.genre = "House";
  }
  return songs;
}

// The first tick after a new mix publishes its first song: labels, plays
// text, slider range from 0 to the pre-roll point, row 0 selected and
// now_playing.xml in the web folder; later ticks only move the position.
TEST_F(StatusWindowTest, NewSongIsPublishedOnce) {
  Prepare(TaggedSongs(), 4);
  ASSERT_EQ(NewSongFlag.load(), 1);
  UpdatePlayerStatus();
  EXPECT_EQ(NewSongFlag.load(), 0);
  const SongRecord cur = Deck(true), next = Deck(false);
  EXPECT_EQ(Text(kGadgetSongLabel), "ARTIST & CO - TITLE <1>");
  EXPECT_EQ(Text(kGadgetYearLabel), "\xC2\xA9 1999, ACME (AC 12) / UK");
  EXPECT_EQ(Text(kGadgetBpmLabel), FormatFixed(cur.bpm, 2) + " BPM (Plays at: " + FormatFixed(cur.bpm, 2) +
                                       " BPM | Pitch " + PlaylistCell(0, kColPitch) + " | 44.10 kHz)");
  EXPECT_EQ(SliderAttribute(gui::Attribute::kMinimum), 0);
  EXPECT_EQ(SliderAttribute(gui::Attribute::kMaximum),
            static_cast<int64_t>(std::nearbyint(cur.breakstart - next.introprefix - 1)));
  EXPECT_EQ(gui::GetGadgetState(kGadgetPositionBar), 0);
  EXPECT_FALSE(gui::IsGadgetDisabled(kGadgetPositionBar));
  EXPECT_FALSE(gui::IsGadgetHidden(kGadgetSleeve));
  EXPECT_EQ(SelectedPlaylistRow(), 0);
  const auto xml = os::ReadWholeFile(folder_ + "www/now_playing.xml");
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("<artist>ARTIST &amp; CO</artist>\r\n<title>TITLE &lt;1&gt;</title>\r\n<year>1999</year>"),
            std::string::npos);

  // The song has played 42 s: the countdown, time and played labels follow.
  std::filesystem::remove(folder_ + "www/now_playing.xml");
  BASS_Mixer_ChannelSetPosition(cur.channel, BASS_ChannelSeconds2Bytes(cur.channel, 42.2), BASS_POS_BYTE);
  UpdatePlayerStatus();
  const int64_t maximum = SliderAttribute(gui::Attribute::kMaximum);
  EXPECT_EQ(gui::GetGadgetState(kGadgetPositionBar), 42);
  EXPECT_EQ(gui::GetGadgetToolTip(kGadgetPositionBar), "00:42");
  EXPECT_EQ(Text(kGadgetTimeLabel), "00:42");
  EXPECT_EQ(Text(kGadgetCountdownLabel), "- " + FormatMinSec(static_cast<double>(maximum - 42)));
  EXPECT_EQ(Text(kGadgetPlaytimeLabel), "00:00");  // the slider stood at its minimum before this run
  UpdatePlayerStatus();
  EXPECT_EQ(Text(kGadgetPlaytimeLabel), "00:42");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "www/now_playing.xml")) << "published twice";
}

// Publishing a song makes its jingle ready at once, read and opened here on
// the GUI thread, long before the mix point that lays it. A row without a
// jingle holds a blank in its Jingle column: nothing is looked up for it (the
// jingles database is not even opened), and a jingle made ready before is
// freed.
TEST_F(StatusWindowTest, PublishedSongsJingleIsMadeReady) {
  Prepare(SpreadSongs(4), 4);
  JinglesOnFlag = 1;
  std::vector<std::string> looked;
  SetJingleRowReader([&looked](const std::string& id) {
    looked.push_back(id);
    return JingleRow{"jingle.wav", ""};
  });
  uint32_t before = 0;
  for (const char* cell : {"5", " ", "", "   ", "7"}) {
    SCOPED_TRACE(std::string("Jingle column \"") + cell + "\"");
    looked.clear();
    SetPlaylistCell(0, kColJingle, cell);
    NewSongFlag = 1;
    UpdatePlayerStatus();
    const bool blank = std::string(cell).find_first_not_of(' ') == std::string::npos;
    EXPECT_EQ(looked, blank ? std::vector<std::string>{} : std::vector<std::string>{cell});
    const uint32_t prepared = PreparedJingleStream(cell);
    EXPECT_EQ(prepared != 0, !blank);
    {
      auto lock = LockEngine();
      EXPECT_EQ(CurrentJingleId, cell);
    }
    EXPECT_EQ(PlaylistCell(0, kColJingle), cell) << "the stored column is kept";
    if (before != 0) EXPECT_TRUE(FakeAudio().streams[before].freed);
    before = prepared;
  }
  SetJingleRowReader({});
  DropPreparedJingle();
  EXPECT_TRUE(FakeAudio().streams[before].freed);
}

// ShowsGreen: whether a 100 x 100 picture (the sleeve's size) that is
// green at its centre is among the window's images.
bool ShowsGreen() {
  for (int image : gui::LiveImages()) {
    if (gui::ImageWidth(image) != 100 || gui::ImageHeight(image) != 100) continue;
    if (!gui::StartDrawing(gui::ImageOutput(image))) continue;
    const gui::Colour c = gui::Point(50, 50);
    gui::StopDrawing();
    if (gui::Green(c) > 200 && gui::Red(c) < 50 && gui::Blue(c) < 50) return true;
  }
  return false;
}

// A sleeve file that is no picture to read shows the built-in sleeve: one
// above the picture files' size bound (a sparse file that begins with a
// whole green JPEG) is not read, and a named pipe in the sleeve's place is
// not waited for. The same green JPEG in a file of its own size shows.
TEST_F(StatusWindowTest, ASleeveTooLargeOrANamedPipeShowsTheBuiltInSleeve) {
  std::vector<TestSong> songs = SpreadSongs(4);
  for (auto& s : songs) s.sleeve = "sleeve.jpg";
  Prepare(songs, 4);
  const std::string sleeve = musicDir_ + "sleeve.jpg";
  std::string rgb;
  for (int i = 0; i < 16 * 16; ++i) rgb += std::string{'\x00', '\xF0', '\x00'};
  const std::string jpeg = demo::EncodeJpeg(rgb, 16, 16, 95);
  ASSERT_FALSE(jpeg.empty());
  const auto writeJpeg = [&](std::uint64_t size) {
    std::filesystem::remove(sleeve);
    std::ofstream(sleeve, std::ios::binary) << jpeg;
    return ::truncate(sleeve.c_str(), static_cast<off_t>(size)) == 0;
  };
  const struct {
    const char* what;
    std::function<bool()> make;
    bool shows;
  } cases[] = {
      {"a picture", [&] { return writeJpeg(jpeg.size()); }, true},
      {"a file above the bound", [&] { return writeJpeg(os::kMaxJpegFileBytes + 1); }, false},
      {"a named pipe", [&] { return test_support::MakePipe(sleeve); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.make());
    NewSongFlag = 1;  // the current song published again, its sleeve read again
    EXPECT_TRUE(test_support::EndsWithoutThePipe(sleeve, [] { UpdatePlayerStatus(); })) << "the window waited";
    EXPECT_EQ(NewSongFlag.load(), 0);
    EXPECT_EQ(ShowsGreen(), c.shows);
    EXPECT_FALSE(gui::IsGadgetHidden(kGadgetSleeve));
  }
}

// A row with a skip range: beyond the skip begin the display counts played
// time, and the slider's maximum loses the skip length.
TEST_F(StatusWindowTest, SkipRangeIsTakenOutOfThePosition) {
  std::vector<TestSong> songs = SpreadSongs(4);
  for (auto& s : songs) {
    s.skipstart = StoredTime(60);
    s.skipend = StoredTime(90);
  }
  MixSettings.Shorten = 0;
  Prepare(songs, 4);
  ASSERT_EQ(PlaylistCellInt(0, kColShorten), 30);
  UpdatePlayerStatus();
  const SongRecord cur = Deck(true), next = Deck(false);
  EXPECT_EQ(SliderAttribute(gui::Attribute::kMaximum),
            static_cast<int64_t>(std::nearbyint(cur.breakstart - next.introprefix - 30 - 1)));
  struct Case {
    double at;
    int64_t shown;
  } cases[] = {{50, 50}, {60, 60}, {61, 31}, {120, 90}};
  for (const auto& c : cases) {
    BASS_Mixer_ChannelSetPosition(cur.channel, BASS_ChannelSeconds2Bytes(cur.channel, c.at), BASS_POS_BYTE);
    UpdatePlayerStatus();
    EXPECT_EQ(gui::GetGadgetState(kGadgetPositionBar), c.shown) << c.at;
  }
}

// While mixing: "Mixing", the countdown to the song end, the slider fixed at
// the pre-roll point and disabled; no new song is published meanwhile.
TEST_F(StatusWindowTest, TransitionDisplay) {
  Prepare(SpreadSongs(4), 4);
  UpdatePlayerStatus();
  const SongRecord cur = Deck(true), next = Deck(false);
  MixingFlag = 1;
  NewSongFlag = 1;
  BASS_Mixer_ChannelSetPosition(cur.channel, BASS_ChannelSeconds2Bytes(cur.channel, cur.breakstart), BASS_POS_BYTE);
  UpdatePlayerStatus();
  EXPECT_EQ(Text(kGadgetTimeLabel), "Mixing");
  EXPECT_EQ(Text(kGadgetCountdownLabel),
            "- " + FormatMinSec(cur.breakend + cur.breakcontinue - (cur.breakstart - next.introprefix)));
  EXPECT_EQ(gui::GetGadgetState(kGadgetPositionBar),
            static_cast<int64_t>(std::nearbyint(cur.breakstart - next.introprefix - 1)));
  EXPECT_TRUE(gui::IsGadgetDisabled(kGadgetPositionBar));
  EXPECT_EQ(NewSongFlag.load(), 1);
  MixingFlag = 0;
}

// No song at all: the "Nothing to play" text, Play/Pause and Save disabled,
// slider, sleeve, year and BPM hidden.
TEST_F(StatusWindowTest, NothingToPlay) {
  MixSettings.FirstSongBpm = 300;
  MixSettings.MixExplicit = 0;
  Prepare(SpreadSongs(2), 2);
  ASSERT_EQ(PlaylistTableRowCount(), 0);
  UpdatePlayerStatus();
  EXPECT_EQ(Text(kGadgetSongLabel),
            "Nothing to play. Click on 'New' button to change settings\r"
            "or run Orvello Collection application to add more songs.");
  EXPECT_TRUE(gui::IsGadgetDisabled(kGadgetPlayPauseButton));
  EXPECT_TRUE(gui::IsGadgetDisabled(kGadgetSaveButton));
  for (int g : {kGadgetPositionBar, kGadgetSleeve, kGadgetYearLabel, kGadgetBpmLabel})
    EXPECT_TRUE(gui::IsGadgetHidden(g)) << g;
  for (int g : {kGadgetCountdownLabel, kGadgetTimeLabel, kGadgetPlaytimeLabel}) EXPECT_EQ(Text(g), "") << g;
}

// The last song has played to its end with nothing after it: the next tick
// pauses the mixer and the button offers "Play" again.
TEST_F(StatusWindowTest, EndedSongPausesTheMixer) {
  Prepare(SpreadSongs(4), 4);
  OnPlayPauseButton();
  ASSERT_EQ(Text(kGadgetPlayPauseButton), "Pause");
  UpdatePlayerStatus();
  EXPECT_EQ(FakeAudio().streams[MixerHandle].state, BASS_ACTIVE_PLAYING);
  BASS_StreamFree(Deck(true).channel);  // a source that ended is freed with its end
  UpdatePlayerStatus();
  EXPECT_EQ(FakeAudio().streams[MixerHandle].state, BASS_ACTIVE_PAUSED);
  EXPECT_EQ(Text(kGadgetPlayPauseButton), "Play");
}

}  // namespace
