// The "New mix" window: the rules of the next mix (tab "Player") and the
// broadcasting parameters (tab "Broadcasting"), checked and written to the
// groups "Player" and "Broadcasting" of data/settings.txt by "Apply", which
// then starts the new mix. While it is open the main window is disabled.
// GUI thread only.
#pragma once
// Apply and the settings file in use have headers of their own below the
// window; the window's users reach them through this one.
#include "player/settings/settings_apply.h"
#include "player/settings/settings_controls.h"
#include "player/settings/settings_window_file.h"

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
