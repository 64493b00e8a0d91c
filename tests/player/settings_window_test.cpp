// The "New mix" window: its checks, the look-ups of the filter lists, what
// Apply writes and starts, the default settings, Cancel and the broadcast
// fields; with the fake audio engine and the offscreen GUI platform.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "player/mix/new_mix.h"
#include "player/program/command_line.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/settings/settings_window.h"
#include "player/windows/main_window.h"
#include "player_fixture.h"

namespace gui::detail {
// Declared here so that SetUp and TearDown can call it right after they set or unset
// ORVELLO_UI_SCRIPT and ORVELLO_UI_LOG, so the dialog hook starts from the environment of the
// current test.
void ResetDialogScript();
}

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so the "\r\n" line ends of the settings file and the
// tab-separated dialog log compare byte for byte. A file that does not exist reads as an empty
// string, which is what a test expects when no dialog appeared.
std::string ReadFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fixture on top of PlayerTest. Each test starts with the three songs below in its database, a
// fresh main window and scales of 1. Its settings file path lies in the test folder and holds
// nothing until the test itself writes it.
class SettingsWindowTest : public PlayerTest {
 protected:
  // The UI variables and the dialog script are reset before any window opens. That way every
  // dialog of this test is logged to its own file, and no script variable left by an earlier test
  // stays set.
  void SetUp() override {
    PlayerTest::SetUp();
    logPath_ = folder_ + "dialogs.log";
    settingsPath_ = folder_ + "settings.txt";
    setenv("ORVELLO_UI_LOG", logPath_.c_str(), 1);
    unsetenv("ORVELLO_UI_SCRIPT");
    gui::detail::ResetDialogScript();
    // Cleared so that no command-line option set by another test changes how the windows open.
    PlayerCommandLine.clear();
    ResetScaleFactors();
    SetWindowScale(1, 1, 1, 1);
    SetGadgetScale(1, 1, 1, 0.9f, 1);
    // The settings window reads and writes this path instead of the program's own settings file;
    // TearDown sets it back to empty.
    SetSettingsWindowFile(os::SystemPath(settingsPath_));
    // The values the look-ups are checked against are countries France and United States, genres
    // House, Techno and Deep House, years 1997 and 1999, IDs 3, 8 and 11, and BPMs 120.5, 124 and
    // 126. Song 11 has no artist, label, country or year.
    AddSongs({TestSong{.id = 3, .artist = "Daft Punk", .bpm = 120.5, .genre = "House", .country = "France",
                       .label = "Virgin", .year = 1997},
              TestSong{.id = 8, .artist = "Moby", .bpm = 124, .genre = "Techno", .country = "United States",
                       .label = "Mute", .year = 1999},
              TestSong{.id = 11, .bpm = 126, .genre = "Deep House"}});
    CreateMainWindow();
  }
  // A settings window number of -1 means none is open, so it is closed only when one is. The main
  // window closes next, before PlayerTest tears down the rest.
  void TearDown() override {
    if (SettingsWindowNumber() >= 0) CloseSettingsWindow();
    gui::CloseWindow(kMainWindow);
    SetSettingsWindowFile("");
    unsetenv("ORVELLO_UI_LOG");
    gui::detail::ResetDialogScript();
    PlayerTest::TearDown();
  }
  // Each dialog adds one line to the log: kind, title, text and answer, separated by tabs.
  std::string DialogLog() { return ReadFile(logPath_); }

  std::string logPath_;
  std::string settingsPath_;
};

// One check's input: the window as opened on default settings, then changed.
struct ErrorCase {
  const char* name;
  std::function<void()> change;
  // The exact text SettingsErrors must return: one "- " line for each failed check, in the fixed
  // order of the checks, or an empty string when all of them pass.
  std::string errors;
};

void Set(int gadget, const char* text) { gui::SetGadgetText(gadget, text); }
// Checks a box or selects an option; tests that need to clear one pass state 0 to SetGadgetState
// themselves.
void On(int gadget) { gui::SetGadgetState(gadget, 1); }

// Leaves random songs for the song-ID option. kSetRandom is cleared before kSetSongIdOption is
// set, and the list goes into kSetSongIds unchanged, blanks included.
void SongIdMode(const std::string& ids) {
  gui::SetGadgetState(kSetRandom, 0);
  On(kSetSongIdOption);
  gui::SetGadgetText(kSetSongIds, ids);
}

// Turns broadcasting on and fills the three fields whose emptiness the checks report. The port is
// part of the server text, as in "h:1" or "radio.example:8000/live".
void BroadcastWith(const char* server, const char* login, const char* name) {
  On(kSetBroadcast);
  Set(kSetServer, server);
  Set(kSetLogin, login);
  Set(kSetStation, name);
}

// Joins count copies of id with commas and no trailing comma; for example, IdList(3, 8) gives
// "8,8,8".
std::string IdList(int count, int id) {
  std::string list;
  for (int i = 0; i < count; ++i) list += (i ? "," : "") + std::to_string(id);
  return list;
}

// Each case opens the window on the defaults, applies its one change, compares SettingsErrors with
// the expected text and closes the window again. As a result, no case sees the change of another.
TEST_F(SettingsWindowTest, EveryCheckOfApplyWithItsText) {
  const std::string maxSongs =
      "- 'Maximum songs' must be a value between 1 and 998 (Or leave blank For unlimited playlist)\n";
  const std::string repeat = "- 'Repeat songs after at least X songs' must be a value between 0 and 99\n";
  // Points worth noting in these cases: "12abc" passes as a maximum while "abc" does not, and 0
  // and 999 fall outside 1..998. A first BPM of 120 finds song 3 (120.5), but 125 finds nothing,
  // because 126 is not below 126. A first BPM of 0 is not looked up, and neither is any first BPM
  // once song IDs are chosen.
  const std::vector<ErrorCase> cases = {
      {"defaults", [] {}, ""},
      {"max 0", [] { Set(kSetMaxSongs, "0"); }, maxSongs},
      {"max 999", [] { Set(kSetMaxSongs, "999"); }, maxSongs},
      {"max abc", [] { Set(kSetMaxSongs, "abc"); }, maxSongs},
      {"max 1", [] { Set(kSetMaxSongs, "1"); }, ""},
      {"max 998 with blanks", [] { Set(kSetMaxSongs, " 998 "); }, ""},
      {"max 12abc", [] { Set(kSetMaxSongs, "12abc"); }, ""},
      {"repeat 100", [] { Set(kSetRepeat, "100"); }, repeat},
      {"repeat -1", [] { Set(kSetRepeat, "-1"); }, repeat},
      {"repeat 0 and 99", [] { Set(kSetRepeat, "99"); }, ""},
      {"countries in any case", [] { Set(kSetCountries, " FRANCE ,united states"); }, ""},
      {"country only part of a value", [] { Set(kSetCountries, "States"); },
       "- One or more countries do not exist in Orvello Collection\n"},
      {"genre", [] { Set(kSetGenres, "house,Trance"); }, "- One or more genres do not exist in Orvello Collection\n"},
      {"artist", [] { Set(kSetArtists, "Nobody"); }, "- One or more artists do not exist in Orvello Collection\n"},
      {"label", [] { Set(kSetLabels, "Mute, Warp"); }, "- One or more labels do not exist in Orvello Collection\n"},
      {"year", [] { Set(kSetYears, "1997,2001"); }, "- One or more years do not exist in Orvello Collection\n"},
      {"jingle interval empty", [] { Set(kSetJingleInterval, "  "); }, "- Jingle interval is empty.\n"},
      {"first BPM 120 exists", [] { Set(kSetFirstBpm, "120"); }, ""},
      {"first BPM 125 missing", [] { Set(kSetFirstBpm, "125"); },
       "- BPM of first song does not exist in Orvello Collection\n"},
      {"first BPM 0 not looked up", [] { Set(kSetFirstBpm, "0"); }, ""},
      {"first BPM ignored with song ids", [] { Set(kSetFirstBpm, "125"); SongIdMode("3"); }, ""},
      {"ids exist with blanks", [] { SongIdMode(" 3, 8 ,11"); }, ""},
      {"id missing", [] { SongIdMode("3,4"); }, "- One or more ID's do not exist in Orvello Collection\n"},
      {"id not a number", [] { SongIdMode("3,x"); }, "- One or more ID's do not exist in Orvello Collection\n"},
      {"250 ids", [] { SongIdMode(IdList(250, 8)); }, ""},
      {"251 ids", [] { SongIdMode(IdList(251, 8)); }, "- You may not add more than 250 song ID's.\n"},
      {"251 ids, one missing", [] { SongIdMode(IdList(250, 8) + ",5"); },
       "- You may not add more than 250 song ID's.\n- One or more ID's do not exist in Orvello Collection\n"},
      {"broadcast off, fields empty", [] { Set(kSetServer, ""); }, ""},
      {"broadcast, all empty", [] { BroadcastWith("", " ", ""); },
       "- Server field is empty\n- Login field is empty\n- Radio station name field is empty\n"},
      {"broadcast, no port", [] { BroadcastWith("radio.example", "pw", "Station"); }, "- Port number is missing\n"},
      {"broadcast, complete", [] {
         // With a port in the server text and both web addresses starting with a lower-case http
         // or https scheme, no broadcast check fails.
         BroadcastWith("radio.example:8000/live", "pw", "Station");
         Set(kSetWebpage, "https://example.org");
         Set(kSetSongUpdate, "http://a:b@h:1/admin/metadata?mount=/live");
       }, ""},
      {"broadcast, capital scheme", [] {
         BroadcastWith("h:1", "pw", "S");
         Set(kSetWebpage, "HTTP://example.org");
         // The webpage is refused for its capital "HTTP" scheme and the song update URL for "ftp";
         // each check gives its own line.
         Set(kSetSongUpdate, "ftp://x");
       }, "- Webpage is invalid\n- Song update URL is invalid\n"},
      {"all in order", [] {
         // Every player check fails at once (no song lies in 90..91), and the errors come out in
         // the fixed order of the checks, not in the order the fields were set.
         Set(kSetMaxSongs, "0");
         Set(kSetRepeat, "100");
         Set(kSetCountries, "x");
         Set(kSetGenres, "x");
         Set(kSetArtists, "x");
         Set(kSetLabels, "x");
         Set(kSetYears, "x");
         Set(kSetJingleInterval, "");
         Set(kSetFirstBpm, "90");
       }, maxSongs + repeat +
              "- One or more countries do not exist in Orvello Collection\n"
              "- One or more genres do not exist in Orvello Collection\n"
              "- One or more artists do not exist in Orvello Collection\n"
              "- One or more labels do not exist in Orvello Collection\n"
              "- One or more years do not exist in Orvello Collection\n"
              "- Jingle interval is empty.\n"
              "- BPM of first song does not exist in Orvello Collection\n"},
  };
  for (const ErrorCase& c : cases) {
    OnNewMixButton();
    c.change();
    EXPECT_EQ(SettingsErrors(), c.errors) << c.name;
    CloseSettingsWindow();
  }
}

// Apply with two errors shows one warning that lists them. With no script set, the log records the
// answer as cancel. The window stays open, the main window stays disabled and no settings file is
// written.
TEST_F(SettingsWindowTest, ApplyWithErrorsShowsThemAndChangesNothing) {
  OnNewMixButton();
  Set(kSetRepeat, "100");
  Set(kSetJingleInterval, "");
  ApplyMixSettings();
  EXPECT_EQ(DialogLog(),
            "warning\tWarning\tThe following error(s) must be corrected\\r\\r- 'Repeat songs after at least X songs' "
            "must be a value between 0 and 99\\n- Jingle interval is empty.\\n\tcancel\n");
  EXPECT_EQ(SettingsWindowNumber(), kSettingsWindow);
  EXPECT_TRUE(gui::IsWindowDisabled(kMainWindow));
  EXPECT_FALSE(fs::exists(settingsPath_));
}

// Each comma-separated item must equal a whole stored value, ignoring case and surrounding blanks.
// "France," passes despite its empty last item, while "Fran" and "deep" do not. IDs are not read
// as numbers: "08" does not match 8, and ";" is not a separator. An empty list fails. The quoted
// and "OR" texts match nothing, because they are compared as values.
TEST_F(SettingsWindowTest, ValuesExistIgnoresCaseAndBlanksButNotParts) {
  const struct {
    const char* list;
    const char* column;
    bool exists;
  } cases[] = {
      {"france", "country", true},        {" France , UNITED STATES ", "country", true},
      {"France,", "country", true},       {"Fran", "country", false},
      {"deep house", "genre", true},      {"house,deep", "genre", false},
      {"1997", "year", true},             {"DAFT PUNK", "artist", true},
      {"3, 8", "id", true},               {"08", "id", false},
      {"3;8", "id", false},               {"", "id", false},
      {"3 OR 1=1", "id", false},          {"x' OR '1'='1", "label", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ValuesExistInDatabase(c.list, c.column), c.exists) << c.list;
}

// The controls of the tab "Broadcasting" that follow the "Broadcast" box: every
// field and caption but the box itself and the two notes on which server a field
// is for.
constexpr int kSwitchedByBroadcast[] = {
    kSetServer,     kSetServerLabel,      kSetLoginLabel,       kSetLogin,      kSetStationLabel,
    kSetStation,    kSetWebpage,          kSetWebpageLabel,     kSetPublic,     kSetBitrateLabel,
    kSetBitrate,    kSetDescription,      kSetDescriptionLabel, kSetGenre,      kSetGenreLabel,
    kSetSongUpdateLabel, kSetSongUpdate,  kSetFormatHint,       kSetSongUpdateFormatLabel};

// No settings file exists here, so the window shows the built-in defaults and disables the main
// window while it is open.
TEST_F(SettingsWindowTest, OpeningWithoutASettingsFileShowsTheDefaults) {
  OnNewMixButton();
  EXPECT_EQ(gui::GetWindowTitle(kSettingsWindow), "New mix");
  EXPECT_TRUE(gui::IsWindowDisabled(kMainWindow));
  EXPECT_EQ(gui::GetGadgetText(kSetBpmRange), "2.0");
  EXPECT_EQ(gui::GetGadgetText(kSetShorten), "Always");
  EXPECT_EQ(gui::GetGadgetText(kSetRepeat), "20");
  EXPECT_EQ(gui::GetGadgetText(kSetJingleInterval), "0");
  EXPECT_EQ(gui::GetGadgetText(kSetSortBpm), "Random BPM");
  EXPECT_EQ(gui::GetGadgetText(kSetBitrate), "192");
  EXPECT_EQ(gui::GetGadgetState(kSetPublic), 1);
  EXPECT_EQ(gui::GetGadgetState(kSetRandom), 1);
  EXPECT_EQ(gui::GetGadgetState(kSetMixBeats), 1);
  EXPECT_EQ(gui::GetGadgetState(kSetBeatFilter), 1);
  EXPECT_EQ(gui::GetGadgetState(kSetBroadcast), 0);
  // The Broadcast box starts unchecked, so every field it switches is disabled, while the box
  // itself and the two notes on which server a field is for stay enabled.
  for (int field : kSwitchedByBroadcast) EXPECT_TRUE(gui::IsGadgetDisabled(field)) << field;
  EXPECT_FALSE(gui::IsGadgetDisabled(kSetBroadcast));
  EXPECT_FALSE(gui::IsGadgetDisabled(kSetIcecastOnlyLabel));
  EXPECT_FALSE(gui::IsGadgetDisabled(kSetShoutcastOnlyLabel));
  EXPECT_EQ(gui::GetGadgetToolTip(kSetSongIds), "Seperate each ID by a comma");
  EXPECT_EQ(gui::GetGadgetToolTip(kSetLabelsLabel), "Seperate each label by a comma");
  // Collects the texts of a list's items in their order, so the whole list can be compared in one
  // expectation.
  auto items = [](int list) {
    std::vector<std::string> out;
    for (int i = 0; i < gui::CountGadgetItems(list); ++i) out.push_back(gui::GetGadgetItemText(list, i));
    return out;
  };
  using Items = std::vector<std::string>;
  EXPECT_EQ(items(kSetBpmRange), (Items{"0.5", "1.0", "1.5", "2.0", "2.5", "3.0"}));
  EXPECT_EQ(items(kSetShorten), (Items{"Always", "Sometimes", "Never"}));
  EXPECT_EQ(items(kSetSortBpm), (Items{"Random BPM", "Ascending BPM", "Descending BPM"}));
  // Only the last bitrate item carries "Kbps"; a stored RadioBitrate of "320 Kbps" selects it by
  // that exact text.
  EXPECT_EQ(items(kSetBitrate), (Items{"96", "128", "160", "192", "256", "320 Kbps"}));
  EXPECT_EQ(gui::GadgetKind(kSetPanel), gui::Kind::kPanel);
  EXPECT_EQ(items(kSetPanel), (Items{"Player", "Broadcasting"}));
}

TEST_F(SettingsWindowTest, TheBroadcastBoxSwitchesItsFieldsTogether) {
  OnNewMixButton();
  // The state is set first, and the handler that reads it is called after, as a click would do
  // both.
  On(kSetBroadcast);
  OnBroadcastCheckbox();
  for (int field : kSwitchedByBroadcast) EXPECT_FALSE(gui::IsGadgetDisabled(field)) << field;
  gui::SetGadgetState(kSetBroadcast, 0);
  OnBroadcastCheckbox();
  for (int field : kSwitchedByBroadcast) EXPECT_TRUE(gui::IsGadgetDisabled(field)) << field;
  for (int kept : {kSetBroadcast, kSetIcecastOnlyLabel, kSetShoutcastOnlyLabel})
    EXPECT_FALSE(gui::IsGadgetDisabled(kept)) << kept;
}

TEST_F(SettingsWindowTest, FilledFromTheSettingsAndDefaultsKeepIdsAndBroadcasting) {
  // The file holds only a byte-order mark and a line end, so every value shown must come from
  // MixSettings as set below.
  std::ofstream(settingsPath_) << "\xEF\xBB\xBF\r\n";
  MixSettings.BpmRange = 1.5f;
  // Shorten 2 shows "Never" and SortBPM 1 shows "Ascending BPM": each number selects the list item
  // at that index.
  MixSettings.Shorten = 2;
  MixSettings.SortBPM = 1;
  MixSettings.FirstSongBpm = 120;
  MixSettings.MixSequence = "3,8";
  MixSettings.MixBasses = 1;
  MixSettings.Broadcast = 1;
  MixSettings.RadioServer = "h:1";
  MixSettings.RadioBitrate = "320 Kbps";
  OnNewMixButton();
  EXPECT_EQ(gui::GetGadgetText(kSetBpmRange), "1.5");
  EXPECT_EQ(gui::GetGadgetText(kSetShorten), "Never");
  EXPECT_EQ(gui::GetGadgetText(kSetSortBpm), "Ascending BPM");
  // A first BPM is shown with two decimals, and a non-empty MixSequence selects the song-ID
  // option.
  EXPECT_EQ(gui::GetGadgetText(kSetFirstBpm), "120.00");
  EXPECT_EQ(gui::GetGadgetState(kSetSongIdOption), 1);
  EXPECT_EQ(gui::GetGadgetText(kSetBitrate), "320 Kbps");
  EXPECT_FALSE(gui::IsGadgetDisabled(kSetServer));

  // The defaults reset the player options and clear the first BPM, but keep the song IDs, the
  // server and the bitrate. They only fill the window and leave MixSettings as it was.
  OnDefaultSettingsButton();
  EXPECT_EQ(gui::GetGadgetText(kSetBpmRange), "2.0");
  EXPECT_EQ(gui::GetGadgetText(kSetShorten), "Always");
  EXPECT_EQ(gui::GetGadgetText(kSetFirstBpm), "");
  EXPECT_EQ(gui::GetGadgetState(kSetRandom), 1);
  EXPECT_EQ(gui::GetGadgetState(kSetMixBasses), 0);
  EXPECT_EQ(gui::GetGadgetState(kSetBroadcast), 0);
  EXPECT_EQ(gui::GetGadgetText(kSetSongIds), "3,8");
  EXPECT_EQ(gui::GetGadgetText(kSetServer), "h:1");
  EXPECT_EQ(gui::GetGadgetText(kSetBitrate), "320 Kbps");
  // "Default settings" fills the window only.
  EXPECT_EQ(MixSettings.BpmRange, 1.5f);
}

// A stored BPM distance selects the item of its number, whatever its
// decimals; one that no item holds (10, written by hand) is shown as an item
// of its own, so that Apply keeps it instead of writing 0.
TEST_F(SettingsWindowTest, AStoredBpmDistanceSelectsItsItemByNumberAndApplyKeepsIt) {
  // When the stored distance matches no built-in item, an item is added (7 items instead of 6).
  // For example, 0.75 is shown as "0.75", while 1.0 selects the existing "1.0". Apply writes the
  // value with six decimals.
  const struct {
    float stored;
    const char* shown;
    int items;
    const char* written;
  } cases[] = {
      {10.0f, "10.0", 7, "BpmRange = 10.000000\r\n"},
      {2.5f, "2.5", 6, "BpmRange = 2.500000\r\n"},
      {1.0f, "1.0", 6, "BpmRange = 1.000000\r\n"},
      {0.75f, "0.75", 7, "BpmRange = 0.750000\r\n"},
  };
  std::ofstream(settingsPath_) << "\xEF\xBB\xBF\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    MixSettings.BpmRange = c.stored;
    OnNewMixButton();
    EXPECT_EQ(gui::GetGadgetText(kSetBpmRange), c.shown);
    EXPECT_EQ(gui::CountGadgetItems(kSetBpmRange), c.items);
    // A window number of -1 after Apply means the checks passed and the window closed; if the
    // number is anything else, the dialog log shows why.
    ApplyMixSettings();
    ASSERT_EQ(SettingsWindowNumber(), -1) << DialogLog();
    EXPECT_NE(ReadFile(settingsPath_).find(c.written), std::string::npos) << ReadFile(settingsPath_);
    EXPECT_EQ(MixSettings.BpmRange, c.stored);
  }
}

// Cancel must leave three things as they were: the file byte for byte, MixSettings as compared
// with operator==, and the main window, which is enabled again.
TEST_F(SettingsWindowTest, CancelWritesNothingAndEnablesTheMainWindow) {
  std::ofstream(settingsPath_) << "\xEF\xBB\xBF\r\n[Player]\r\nMixBasses = 1\r\n";
  const MixSettingsRecord before = MixSettings;
  OnNewMixButton();
  Set(kSetRepeat, "5");
  CloseMixSettingsWindow();
  EXPECT_EQ(SettingsWindowNumber(), -1);
  EXPECT_FALSE(gui::IsWindow(kSettingsWindow));
  EXPECT_FALSE(gui::IsWindowDisabled(kMainWindow));
  EXPECT_EQ(ReadFile(settingsPath_), "\xEF\xBB\xBF\r\n[Player]\r\nMixBasses = 1\r\n");
  EXPECT_TRUE(MixSettings == before);
}

TEST_F(SettingsWindowTest, ApplyWritesBothGroupsInOrderAndStartsTheMix) {
  // The existing file has a comment, a [Collection] group with a blank line after it, a lower-case
  // [player] group whose key is spelt "sortBPM", and a [Jingles] group. All of these test how
  // Apply merges its keys into text it did not write.
  std::ofstream(settingsPath_) << "\xEF\xBB\xBF\r\n; kept\r\n[Collection]\r\nLastItem = 4\r\n\r\n"
                               << "[player]\r\nsortBPM = 2\r\n[Jingles]\r\nLastOpenedFile = j.mp3\r\n";
  MixSettings.SortBPM = 2;
  OnNewMixButton();
  Set(kSetRepeat, " 7 ");
  On(kSetMixBasses);
  On(kSetDamp);
  Set(kSetCountries, " France ");
  Set(kSetGenres, " House ");
  Set(kSetMaxSongs, " 12abc ");
  Set(kSetFirstBpm, " 120 ");
  Set(kSetBpmRange, "2.0");
  Set(kSetSortBpm, "Descending BPM");
  Set(kSetLogin, " secret ");
  Set(kSetBitrate, "128");
  // The mixer handle is read under the engine lock, so that after Apply it can be shown to differ,
  // which proves a new mix was prepared.
  const uint32_t oldMixer = [] {
    auto lock = LockEngine();
    return MixerHandle;
  }();
  ApplyMixSettings();
  EXPECT_EQ(DialogLog(), "");
  // The blank line is dropped, "[player]" keeps its case, and "sortBPM" is rewritten in place as
  // "SortBpm". The other player keys follow it inside that group, before [Jingles], and
  // [Broadcasting] is added at the end. Repeat, countries, maximum and login are trimmed, while
  // genres keep their blanks ("MixGenres =  House ").
  EXPECT_EQ(ReadFile(settingsPath_),
            "\xEF\xBB\xBF\r\n; kept\r\n[Collection]\r\nLastItem = 4\r\n"
            "[player]\r\nSortBpm = 2\r\n"
            "LastSongsToIgnore = 7\r\nMixBasses = 1\r\nMixBeats = 1\r\nMixVocals = 0\r\nMixMelodies = 0\r\n"
            "MixMelodiesVocals = 0\r\nMixExplicit = 0\r\nStrictFormat = 0\r\nSavePlaylist = 0\r\nBeatFilter = 1\r\n"
            "Damp = 1\r\nBroadcast = 0\r\nBpmRange = 2.000000\r\nJingleInterval = 0\r\nMixCountries = France\r\n"
            "MixYears = \r\nMixGenres =  House \r\nMixArtists = \r\nMixLabels = \r\nMaxSongs = 12abc\r\n"
            "FirstSongBpm = 120\r\nMixSequence = \r\nShorten = 0\r\n"
            "[Jingles]\r\nLastOpenedFile = j.mp3\r\n"
            "[Broadcasting]\r\nRadioServer = \r\nRadioLogin = secret\r\nRadioName = \r\nRadioWebpage = \r\n"
            "RadioDescription = \r\nRadioGenre = \r\nRadioBitrate = 128\r\nRadioSongUpdateURL = \r\n"
            "RadioPublic = 1\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(settingsPath_.c_str(), &st), 0);
  // The file that holds the login must be readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Read back, and the new mix stands prepared on it.
  EXPECT_EQ(MixSettings.LastSongsToIgnore, 7);
  EXPECT_EQ(MixSettings.FirstSongBpm, 120);
  EXPECT_EQ(MixSettings.SortBPM, 2);
  EXPECT_EQ(MixSettings.MaxSongs, "12abc");
  EXPECT_EQ(SettingsWindowNumber(), -1);
  EXPECT_FALSE(gui::IsWindowDisabled(kMainWindow));
  EXPECT_EQ(gui::GetGadgetText(kGadgetPlayPauseButton), "Play");
  EXPECT_FALSE(gui::IsGadgetDisabled(kGadgetSaveButton));
  EXPECT_TRUE(gui::IsGadgetHidden(kGadgetBroadcastLabel));
  auto lock = LockEngine();
  EXPECT_NE(MixerHandle, oldMixer);
  // Song 3 is the only song that passes France, House and a first BPM of 120, so it stands on the
  // current deck.
  EXPECT_EQ(Decks[static_cast<size_t>(CurrentDeck)].id, 3);  // the one song of 120 < BPM < 121
}

// Each check box shows its own flag and sets only that flag through Apply.
TEST_F(SettingsWindowTest, EachBoxShowsAndSetsItsOwnFlag) {
  using R = MixSettingsRecord;
  const struct {
    int box;
    // A pointer to the flag of MixSettingsRecord that the box at the same place in this table
    // shows and sets.
    std::uint8_t R::*flag;
  } boxes[] = {
      {kSetMixBasses, &R::MixBasses},     {kSetMixVocals, &R::MixVocals},
      {kSetMixMelodies, &R::MixMelodies}, {kSetMixMelodiesVocals, &R::MixMelodiesVocals},
      {kSetMixBeats, &R::MixBeats},       {kSetMixExplicit, &R::MixExplicit},
      {kSetStrictFormat, &R::StrictFormat}, {kSetBeatFilter, &R::BeatFilter},
      {kSetSavePlaylist, &R::SavePlaylist}, {kSetDamp, &R::Damp},
      {kSetPublic, &R::RadioPublic},      {kSetBroadcast, &R::Broadcast},
  };
  std::ofstream(settingsPath_) << "\xEF\xBB\xBF\r\n";
  // Each round starts from the startup settings with all twelve flags at 0, so a single flag set
  // to 1 must check exactly one box.
  R none = MixSettingsAtStartup();
  for (const auto& b : boxes) none.*b.flag = 0;
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.box);
    MixSettings = none;
    MixSettings.*b.flag = 1;
    OnNewMixButton();
    // Only the box of the flag set to 1 may be checked; any other checked box means two controls
    // read the same flag.
    for (const auto& other : boxes) EXPECT_EQ(gui::GetGadgetState(other.box), other.box == b.box ? 1 : 0) << other.box;
    CloseSettingsWindow();

    // The Broadcast box is checked only for how it is shown, never applied.
    if (b.box == kSetBroadcast) continue;  // Apply would start broadcasting
    MixSettings = none;
    OnNewMixButton();
    gui::SetGadgetState(b.box, 1);
    ApplyMixSettings();
    ASSERT_EQ(SettingsWindowNumber(), -1) << DialogLog();
    // After Apply, only the flag of the checked box is 1; every other flag stays at the 0 it
    // started from.
    for (const auto& other : boxes) EXPECT_EQ(MixSettings.*other.flag, other.box == b.box ? 1 : 0) << other.box;
  }
}

// Each field and list shows its own setting, and Apply takes each setting
// from its own control.
TEST_F(SettingsWindowTest, EachFieldAndListShowsAndSetsItsOwnSetting) {
  std::ofstream(settingsPath_) << "\xEF\xBB\xBF\r\n";
  MixSettings.LastSongsToIgnore = 7;
  MixSettings.JingleInterval = 3;
  MixSettings.MixCountries = "United States";
  MixSettings.MixGenres = "Techno";
  MixSettings.MixYears = "1999";
  MixSettings.MixLabels = "Mute";
  MixSettings.MixArtists = "Moby";
  MixSettings.MaxSongs = "12";
  MixSettings.BpmRange = 1.5f;
  MixSettings.Shorten = 2;
  MixSettings.SortBPM = 1;
  // A first BPM of 0 is shown as an empty field, as the table below expects.
  MixSettings.FirstSongBpm = 0;
  MixSettings.RadioServer = "one.example:8000/a";
  MixSettings.RadioLogin = "first";
  MixSettings.RadioName = "Station one";
  MixSettings.RadioWebpage = "http://one.example";
  MixSettings.RadioDescription = "About one";
  MixSettings.RadioGenre = "Beats";
  MixSettings.RadioBitrate = "128";
  MixSettings.RadioSongUpdateURL = "http://one.example/update";
  OnNewMixButton();
  const struct {
    int gadget;
    const char* shown;    // the setting above
    const char* entered;  // the setting checked below
  } controls[] = {
      {kSetRepeat, "7", "8"},
      {kSetJingleInterval, "3", "4"},
      {kSetCountries, "United States", "France"},
      {kSetGenres, "Techno", "House"},
      {kSetYears, "1999", "1997"},
      {kSetLabels, "Mute", "Virgin"},
      {kSetArtists, "Moby", "Daft Punk"},
      {kSetMaxSongs, "12", "13"},
      {kSetBpmRange, "1.5", "3.0"},
      {kSetShorten, "Never", "Sometimes"},
      {kSetSortBpm, "Ascending BPM", "Descending BPM"},
      {kSetFirstBpm, "", "120"},
      {kSetServer, "one.example:8000/a", "two.example:8000/b"},
      {kSetLogin, "first", "second"},
      {kSetStation, "Station one", "Station two"},
      {kSetWebpage, "http://one.example", "https://two.example"},
      {kSetDescription, "About one", "About two"},
      {kSetGenre, "Beats", "Breaks"},
      {kSetBitrate, "128", "256"},
      {kSetSongUpdate, "http://one.example/update", "https://two.example/update"},
  };
  // Each control is first checked for its own setting and then given a new value. All of them
  // change before a single Apply, so a control that writes another control's setting would leave a
  // wrong value below.
  for (const auto& c : controls) {
    EXPECT_EQ(gui::GetGadgetText(c.gadget), c.shown) << c.gadget;
    gui::SetGadgetText(c.gadget, c.entered);
  }
  ApplyMixSettings();
  ASSERT_EQ(SettingsWindowNumber(), -1) << DialogLog();
  const MixSettingsRecord& m = MixSettings;
  EXPECT_EQ(m.LastSongsToIgnore, 8);
  EXPECT_EQ(m.JingleInterval, 4);
  EXPECT_EQ(m.MixCountries, "France");
  EXPECT_EQ(m.MixGenres, "House");
  EXPECT_EQ(m.MixYears, "1997");
  EXPECT_EQ(m.MixLabels, "Virgin");
  EXPECT_EQ(m.MixArtists, "Daft Punk");
  EXPECT_EQ(m.MaxSongs, "13");
  EXPECT_EQ(m.BpmRange, 3.0f);
  // "Sometimes" is index 1 of the Shorten list, and "Descending BPM" is index 2 of the sort list.
  EXPECT_EQ(m.Shorten, 1);
  EXPECT_EQ(m.SortBPM, 2);
  EXPECT_EQ(m.FirstSongBpm, 120);
  EXPECT_EQ(m.RadioServer, "two.example:8000/b");
  EXPECT_EQ(m.RadioLogin, "second");
  EXPECT_EQ(m.RadioName, "Station two");
  EXPECT_EQ(m.RadioWebpage, "https://two.example");
  EXPECT_EQ(m.RadioDescription, "About two");
  EXPECT_EQ(m.RadioGenre, "Breaks");
  EXPECT_EQ(m.RadioBitrate, "256");
  EXPECT_EQ(m.RadioSongUpdateURL, "https://two.example/update");
}

// In song-ID mode, the IDs are stored trimmed (" 8,3 " becomes "8,3"), the first BPM of 120 is
// stored as 0, and the playlist shows songs 8 and 3 in the order given.
TEST_F(SettingsWindowTest, SongIdModeStoresTheIdsAndNoFirstSongBpm) {
  OnNewMixButton();
  Set(kSetFirstBpm, "120");
  SongIdMode(" 8,3 ");
  ApplyMixSettings();
  EXPECT_EQ(MixSettings.MixSequence, "8,3");
  EXPECT_EQ(MixSettings.FirstSongBpm, 0);
  EXPECT_EQ(ColumnTexts(kColId), (std::vector<std::string>{"8", "3"}));
}

TEST_F(SettingsWindowTest, ASettingsFileThatCannotBeWrittenChangesNothing) {
  std::ofstream(settingsPath_) << "\xEF\xBB\xBF\r\n[Player]\r\nMixBasses = 0\r\n";
  // Read-only for everybody: refused even to a process that could write it.
  fs::permissions(settingsPath_, fs::perms::owner_read);
  // A failed write must leave MixSettings, the file and the open window exactly as they were, and
  // report the failure in a warning.
  const MixSettingsRecord before = MixSettings;
  OnNewMixButton();
  On(kSetMixBasses);
  ApplyMixSettings();
  EXPECT_NE(DialogLog().find("warning\tWarning\tThe settings could not be saved"), std::string::npos) << DialogLog();
  EXPECT_EQ(SettingsWindowNumber(), kSettingsWindow);
  EXPECT_TRUE(MixSettings == before);
  EXPECT_EQ(ReadFile(settingsPath_), "\xEF\xBB\xBF\r\n[Player]\r\nMixBasses = 0\r\n");
  fs::permissions(settingsPath_, fs::perms::owner_all);
}

// The text reads back in full; the login field is masked while the server field is not.
TEST_F(SettingsWindowTest, TheLoginFieldIsMasked) {
  OnNewMixButton();
  Set(kSetLogin, "secret");
  EXPECT_EQ(gui::GetGadgetText(kSetLogin), "secret");
  EXPECT_TRUE(gui::IsTextGadgetMasked(kSetLogin));
  EXPECT_FALSE(gui::IsTextGadgetMasked(kSetServer));
}

}  // namespace
