// The "New mix" window: the rules of the next mix (tab "Player") and the
// broadcasting parameters (tab "Broadcasting"), checked and written to the
// groups "Player" and "Broadcasting" of data/settings.txt by "Apply", which
// then starts the new mix. While it is open the main window is disabled.
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "player/settings/settings_controls.h"

// The 19 controls that EnableBroadcastFields enables and disables together.
inline constexpr int kBroadcastFields[] = {
    kSetServer,  kSetServerLabel,      kSetLoginLabel, kSetLogin,           kSetStationLabel,
    kSetStation, kSetWebpage,          kSetWebpageLabel, kSetPublic,        kSetBitrateLabel,
    kSetBitrate, kSetDescription,      kSetDescriptionLabel, kSetGenre,     kSetGenreLabel,
    kSetSongUpdateLabel, kSetSongUpdate, kSetFormatHint, kSetSongUpdateFormatLabel};

// OnNewMixButton: "New": opens the window over the main window.
void OnNewMixButton();
void OnSettingsWindowSize();
// SettingsWindowNumber: the window number of the settings window, -1 while it
// is not open.
int SettingsWindowNumber();
void CloseSettingsWindow();
void OnSettingsWindowEvent(int event);

// SetSettingsWindowFile: the settings file the window reads and Apply
// writes; "" (the default) is SettingsFilePath(). Tests only.
void SetSettingsWindowFile(std::string path);
// SettingsWindowFile: the file in use.
std::string SettingsWindowFile();

// OpenMixSettingsWindow: opens the window over the main window, not
// resizable, with every control, and keeps it as the settings window.
void OpenMixSettingsWindow(int x, int y, int width, int height);

// EnableBroadcastFields: disables (`disable` 1) or enables (0) the broadcast fields.
void EnableBroadcastFields(int disable);

// OnBroadcastCheckbox: the broadcast fields follow the "Broadcast" box.
void OnBroadcastCheckbox();

// FitGainControlToPanel: the "Gain control" box's place and height beside
// the panel's tab row.
void FitGainControlToPanel();

// CloseMixSettingsWindow: closes the window and enables the main window;
// nothing is written.
void CloseMixSettingsWindow();

// SetDefaultMixSettings: the default mix rules in the window's controls,
// without touching MixSettings or the file; the song ID text and the
// broadcasting fields keep what they hold.
void SetDefaultMixSettings();
void OnDefaultSettingsButton();

// FillMixSettingsWindow: the controls show MixSettings, or the defaults with
// empty broadcasting fields when no settings file exists; then the broadcast
// fields follow the "Broadcast" box.
void FillMixSettingsWindow();

// SettingsErrors: the lines of every failed check of the window's input, in
// the order of the checks ("" when all pass). Queries the song database.
std::string SettingsErrors();

// ApplyMixSettings: "Apply": shows the failed checks in one warning box and
// changes nothing; otherwise writes both groups into the settings file (a
// file that cannot be written gives a warning box and changes nothing),
// reads them back, starts the new mix and closes the window.
void ApplyMixSettings();

// ValuesExistInDatabase: true when every non-empty value of the comma list
// (blanks around a value and letter case ignored) is a value of `column` in
// the music table; false when the column holds no value at all. `column` is
// one of "id", "country", "genre", "artist", "label", "year"; ids are looked
// up as integers, so a value that is not one does not exist.
bool ValuesExistInDatabase(std::string_view list, std::string_view column);

// FirstSongBpmExists: true when a song has a BPM above `bpm` and below bpm + 1.
bool FirstSongBpmExists(int64_t bpm);
