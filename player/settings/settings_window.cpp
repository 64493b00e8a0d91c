// The "New mix" window: its controls, its filling, the default settings and
// its events.
#include "player/settings/settings_window.h"

#include <cassert>
#include <cmath>
#include <span>
#include <type_traits>
#include <variant>

#include "common/control_kind.h"
#include "common/number_text.h"
#include "common/ui_scaling.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/settings/mix_settings_keys.h"
#include "player/windows/main_window_controls.h"

namespace {

constexpr std::string_view kName = "#NewMix";  // the common name of the window's objects
// Whether the window is open: this file's part of the player's state record
// (player_state.h).
bool& g_open = Player.windows.settingsOpen;


// The kinds of the table.
void Label(int n, int x, int y, int w, int h, std::string_view text) {
  CreateScaledGadget(ControlKind::kLabel, kName, n, x, y, w, h, text, 0, 0, 0, 0);
}
void Box(int n, int x, int y, int w, int h, std::string_view text) {
  CreateScaledGadget(ControlKind::kCheckBox, kName, n, x, y, w, h, text, 0, 0, 0, 0);
}
void Field(int n, int x, int y, int w, int h, unsigned flags = 0) {
  CreateScaledGadget(ControlKind::kText, kName, n, x, y, w, h, "", 0, 0, 0, flags);
}
// Field with a tool tip: the list fields tell how their items are separated.
void Field(int n, int x, int y, int w, int h, std::string_view tip) {
  Field(n, x, y, w, h);
  gui::SetGadgetToolTip(n, tip);
}
void Option(int n, int x, int y, int w, int h, std::string_view text) {
  CreateScaledGadget(ControlKind::kOption, kName, n, x, y, w, h, text, 0, 0, 0, 0);
}
void Button(int n, int x, int y, int w, int h, std::string_view text, unsigned flags = 0) {
  CreateScaledGadget(ControlKind::kButton, kName, n, x, y, w, h, text, 0, 0, 0, flags);
}
void List(int n, int x, int y, int w, int h, std::span<const std::string_view> items) {
  CreateScaledGadget(ControlKind::kCombo, kName, n, x, y, w, h, "", 0, 0, 0, 0);
  for (std::string_view item : items) gui::AddGadgetItem(n, -1, item);
}

constexpr std::string_view kIcecastMetadataHint =
    "http://username:password@host:port/admin/metadata?mount=/mountpoint";

void CreatePlayerTab() {
  Label(kSetRepeatLabel, 10, 10, 200, 30, "Repeat songs after at least");
  Box(kSetMixVocals, 40, 125, 150, 30, "Different vocals");
  Box(kSetMixMelodies, 40, 155, 150, 30, "Different melodies");
  Box(kSetMixMelodiesVocals, 40, 185, 150, 30, "Melodies with vocals");
  Box(kSetMixBeats, 40, 65, 150, 30, "Different beats");
  Label(kSetCombineLabel, 20, 40, 80, 30, "Combine:");
  Field(kSetRepeat, 185, 5, 70, 30);
  Label(kSetFormatLabel, 220, 40, 70, 30, "Format:");
  Box(kSetMixExplicit, 40, 215, 200, 30, "Apply combine rules strictly");
  Box(kSetMixBasses, 40, 95, 150, 30, "Different basses");
  Box(kSetBeatFilter, 360, 0, 90, 30, "Filter beats");
  Button(kSetDefaults, 330, 450, 140, 30, "Default settings", gui::kButtonDefault);
  Label(kSetBpmRangeLabel, 125, 380, 280, 30, "Maximum BPM distance between songs");
  Box(kSetSavePlaylist, 30, 440, 100, 30, "Save playlist");
  Label(kSetPlaylistLabel, 10, 300, 70, 30, "Playlist:");
  Field(kSetSongIds, 120, 410, 350, 30, "Seperate each ID by a comma");
  Option(kSetRandom, 30, 320, 80, 30, "Random");
  Option(kSetSongIdOption, 30, 410, 90, 30, "Song ID's");
  Label(kSetCountriesLabel, 240, 70, 60, 30, "Countries");
  Label(kSetGenresLabel, 240, 100, 50, 30, "Genres");
  Label(kSetYearsLabel, 240, 130, 50, 30, "Years");
  Label(kSetLabelsLabel, 240, 160, 50, 30, "Labels");
  gui::SetGadgetToolTip(kSetLabelsLabel, "Seperate each label by a comma");
  Field(kSetArtists, 310, 190, 160, 30, "Seperate each artist by a comma");
  Field(kSetCountries, 310, 71, 160, 30, "Seperate each country by a comma");
  Field(kSetYears, 310, 130, 160, 30, "Seperate each year by a comma");
  Field(kSetLabels, 310, 160, 160, 30, "Seperate each label by a comma");
  Field(kSetGenres, 310, 100, 160, 30, "Seperate each genre by a comma");
  Label(kSetSongsLabel, 260, 10, 50, 30, "songs");
  List(kSetBpmRange, 380, 380, 60, 30, kBpmDistanceItems);
  Label(kSetFirstBpmLabel, 280, 320, 90, 30, "BPM first song");
  Field(kSetFirstBpm, 380, 320, 90, 30);
  Label(kSetArtistsLabel, 240, 190, 60, 30, "Artists");
  Box(kSetDamp, 360, 20, 100, 30, "Gain control");
  Label(kSetJingleLabel, 170, 255, 160, 30, "Play a jingle after at least");
  Label(kSetJingleSongsLabel, 405, 255, 60, 30, "songs");
  Field(kSetJingleInterval, 330, 250, 70, 30);
  List(kSetSortBpm, 120, 321, 120, 30, kSortBpmItems);
  Label(kSetMaxSongsLabel, 270, 351, 100, 30, "Maximum songs");
  Field(kSetMaxSongs, 380, 351, 90, 30);
  Box(kSetStrictFormat, 240, 215, 200, 30, "Apply format rules strictly");
  Label(kSetSkipLabel, 10, 255, 100, 30, "Skip");
  List(kSetShorten, 40, 250, 100, 30, kShortenItems);
}

void CreateBroadcastingTab() {
  Field(kSetServer, 160, 37, 280, 30);
  Label(kSetServerLabel, 30, 41, 130, 30, "Radio streaming URL");
  Box(kSetBroadcast, 10, 11, 100, 30, "Broadcast");
  Label(kSetLoginLabel, 30, 75, 40, 30, "Login");
  // The login is the server's password: never shown.
  Field(kSetLogin, 160, 70, 280, 30, gui::kTextPassword);
  Label(kSetStationLabel, 30, 105, 90, 30, "Station name");
  Field(kSetStation, 160, 100, 280, 30);
  Field(kSetWebpage, 160, 135, 280, 30);
  Label(kSetWebpageLabel, 30, 140, 70, 30, "Webpage");
  Box(kSetPublic, 30, 370, 380, 30, "Show stream in directory at shoutcast.com / dir.xiph.org");
  Label(kSetBitrateLabel, 30, 345, 50, 30, "Bitrate");
  List(kSetBitrate, 80, 340, 80, 30, kBitrateItems);
  Field(kSetDescription, 160, 165, 150, 30);
  Label(kSetDescriptionLabel, 30, 170, 80, 30, "Description");
  Field(kSetGenre, 160, 195, 280, 30);
  Label(kSetGenreLabel, 30, 200, 70, 30, "Genre");
  Label(kSetSongUpdateLabel, 30, 230, 110, 30, "Song update URL");
  Field(kSetSongUpdate, 160, 225, 150, 30);
  Label(kSetIcecastOnlyLabel, 320, 230, 110, 30, "(for Icecast only)");
  Label(kSetFormatHint, 30, 291, 440, 60, kIcecastMetadataHint);
  Label(kSetShoutcastOnlyLabel, 320, 170, 120, 30, "(for Shoutcast only)");
  Label(kSetSongUpdateFormatLabel, 30, 271, 310, 30, "Song update URL must have the following format:");
}

// Choice: the list item with exactly `text`; nothing selected when none.
void Choose(int list, std::string_view text) {
  gui::SetGadgetState(list, -1);
  gui::SetGadgetText(list, text);
}

void SetBox(int box, uint8_t flag) { gui::SetGadgetState(box, flag != 0 ? 1 : 0); }

// ChooseBpmRange: the item of the BPM distance list whose number is `range`.
// A stored distance that no item holds (10, say, written by hand) gets an
// item of its own, so that Apply writes it back unchanged instead of 0.
void ChooseBpmRange(int list, float range) {
  for (int i = 0; i < gui::CountGadgetItems(list); ++i) {
    const std::string item = gui::GetGadgetItemText(list, i);
    if (static_cast<float>(ParseDecimal(item)) == range) {
      Choose(list, item);
      return;
    }
  }
  if (!std::isfinite(range)) return;  // no number to show: nothing is chosen
  // Six decimals, as the file holds it, less the zeros after the first.
  std::string text = FormatFixed(range, 6);
  while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  gui::AddGadgetItem(list, -1, text);
  Choose(list, text);
}

// ListText: the item that stands for `value`; "" for none.
std::string_view ListText(std::span<const std::string_view> items, int32_t value) {
  return value >= 0 && static_cast<size_t>(value) < items.size() ? items[static_cast<size_t>(value)]
                                                                    : std::string_view();
}

// NumberOf / TextOf: the value of a number (flag, integer, float) or text
// setting in `m`.
double NumberOf(const MixSettingKey& k, const MixSettingsRecord& m) {
  return std::visit(
      [&](auto member) -> double {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(m.*member)>, std::string>) {
          assert(false && "a text setting has no number");
          return 0;
        } else {
          return static_cast<double>(m.*member);
        }
      },
      k.field);
}
const std::string& TextOf(const MixSettingKey& k, const MixSettingsRecord& m) {
  return m.*std::get<std::string MixSettingsRecord::*>(k.field);
}

// ShowPlaylistOption: option "Random" on, or option "Song ID's".
void ShowPlaylistOption(bool random) {
  gui::SetGadgetState(kSetRandom, random ? 1 : 0);
  gui::SetGadgetState(kSetSongIdOption, random ? 0 : 1);
}

// ShowSetting: the control of `k` shows its value in `m`.
void ShowSetting(const MixSettingKey& k, const MixSettingsRecord& m) {
  switch (k.shown) {
    case SettingControl::kBox: SetBox(k.control, NumberOf(k, m) != 0 ? 1 : 0); break;
    case SettingControl::kNumberField:
    case SettingControl::kNumberText:
      gui::SetGadgetText(k.control, std::to_string(static_cast<int32_t>(NumberOf(k, m))));
      break;
    case SettingControl::kTrimmedField:
    case SettingControl::kField: gui::SetGadgetText(k.control, TextOf(k, m)); break;
    case SettingControl::kTextList: Choose(k.control, TextOf(k, m)); break;
    case SettingControl::kIndexList:
      Choose(k.control, ListText(k.items, static_cast<int32_t>(NumberOf(k, m))));
      break;
    case SettingControl::kBpmDistance: ChooseBpmRange(k.control, static_cast<float>(NumberOf(k, m))); break;
    case SettingControl::kFirstSongBpm: {
      const auto bpm = static_cast<int32_t>(NumberOf(k, m));
      gui::SetGadgetText(k.control, bpm == 0 ? std::string() : FormatFixed(bpm, 2));
      break;
    }
    case SettingControl::kSongIds:
      gui::SetGadgetText(k.control, TextOf(k, m));
      ShowPlaylistOption(TextOf(k, m).empty());
      break;
  }
}

}  // namespace

void OpenMixSettingsWindow(int x, int y, int width, int height) {
  const unsigned flags = gui::kWindowSystemMenu | gui::kWindowTitleBar | gui::kWindowMinimizeBox |
                         gui::kWindowMaximizeBox | gui::kWindowSizeable | gui::kWindowParentCentered;
  OpenScaledWindow(kName, kSettingsWindow, x, y, width, height, "New mix", flags, gui::WindowHandle(kMainWindow));
  g_open = true;
  // Not resizable: the minimum and the maximum are the opening size.
  const int w = gui::WindowWidth(kSettingsWindow);
  const int h = gui::WindowHeight(kSettingsWindow);
  gui::WindowBounds(kSettingsWindow, w, h, w, h);

  CreateScaledGadget(ControlKind::kPanel, kName, kSetPanel, 0, 0, 480, 580, "", 0, 0, 0, 0);
  gui::AddGadgetItem(kSetPanel, -1, "Player");
  CreatePlayerTab();
  gui::AddGadgetItem(kSetPanel, -1, "Broadcasting");
  CreateBroadcastingTab();
  gui::CloseGadgetList();
  Button(kSetApply, 370, 540, 100, 30, "Apply");
  Button(kSetCancel, 260, 540, 100, 30, "Cancel");
}

void EnableBroadcastFields(int disable) {
  for (int gadget : kBroadcastFields) gui::DisableGadget(gadget, disable != 0);
}

void OnBroadcastCheckbox() { EnableBroadcastFields(gui::GetGadgetState(kSetBroadcast) != 0 ? 0 : 1); }

void FitGainControlToPanel() {
  const int64_t itemHeight = gui::GetGadgetAttribute(kSetPanel, gui::Attribute::kPanelItemHeight);
  ResizeScaledGadget(kSetDamp, 380, 20, 100, static_cast<int>(itemHeight - 476));
}

void CloseMixSettingsWindow() {
  gui::CloseWindow(kSettingsWindow);
  g_open = false;
  gui::DisableWindow(kMainWindow, false);
}

// The default settings are the start-up values of the group "Player"; the
// song ID text keeps what it holds while option "Random" is chosen.
void SetDefaultMixSettings() {
  const MixSettingsRecord defaults = MixSettingsAtStartup();
  for (const MixSettingKey& k : kMixSettingKeys) {
    if (k.group == kSettingsGroupPlayer && k.shown != SettingControl::kSongIds) ShowSetting(k, defaults);
  }
  ShowPlaylistOption(true);
}

void OnDefaultSettingsButton() { SetDefaultMixSettings(); }

void FillMixSettingsWindow() {
  if (!os::Exists(SettingsWindowFile())) {
    // No file yet: the default settings and the start-up broadcasting values.
    SetDefaultMixSettings();
    const MixSettingsRecord defaults = MixSettingsAtStartup();
    for (const MixSettingKey& k : kMixSettingKeys) {
      if (k.group == kSettingsGroupBroadcasting) ShowSetting(k, defaults);
    }
  } else {
    for (const MixSettingKey& k : kMixSettingKeys) ShowSetting(k, MixSettings);
  }
  OnBroadcastCheckbox();
}

// OnNewMixButton: "New": the settings window over the disabled main window.
void OnNewMixButton() {
  if (g_open) return;
  gui::DisableWindow(kMainWindow, true);
  OpenMixSettingsWindow(0, 0, 480, 580);
  FillMixSettingsWindow();
}

// OnSettingsWindowSize: a size event of any window; the settings window's
// own answer while it is open.
void OnSettingsWindowSize() {
  if (g_open && gui::EventWindow() == kSettingsWindow) FitGainControlToPanel();
}

int SettingsWindowNumber() { return g_open ? kSettingsWindow : -1; }

void CloseSettingsWindow() { CloseMixSettingsWindow(); }

// OnSettingsWindowEvent: every event of the settings window but its close.
void OnSettingsWindowEvent(int event) {
  if (event == gui::kEventSizeWindow) {
    FitGainControlToPanel();
    return;
  }
  if (event != gui::kEventGadget) return;
  switch (gui::EventGadget()) {
    case kSetApply: ApplyMixSettings(); break;
    case kSetCancel: CloseMixSettingsWindow(); break;
    case kSetDefaults: OnDefaultSettingsButton(); break;
    case kSetBroadcast: OnBroadcastCheckbox(); break;
    default: break;
  }
}
