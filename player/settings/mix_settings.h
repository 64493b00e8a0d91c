// The player's mix and broadcasting settings and their home, the groups
// "Player" and "Broadcasting" of data/settings.txt.
//
// MixSettings is written only on the GUI thread: at start-up, by
// ReadMixSettings, and by SwitchBroadcastOff; the mixing and render threads
// read it only while no writer runs (the settings window takes both decks out
// of the mixer before it reads the file back), so it needs no lock.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings_groups.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings_record.h"

// The keys of the two player groups as the settings window writes them, in
// its order, which is the order they take in a file that lacks the group
// (from the table of mix_settings_keys.h). The BPM order is read as "SortBPM"
// and written as "SortBpm"; keys compare without regard to letter case, so
// both name the same setting.
extern const std::array<std::string_view, 24> kPlayerKeyWriteOrder;
extern const std::array<std::string_view, 9> kBroadcastingKeyWriteOrder;

// SettingsFilePath: the program folder's "data\settings.txt".
std::string SettingsFilePath();

// ReadMixSettings: when a file exists at `path`, every key of the groups
// "Player" and "Broadcasting" into MixSettings, a missing key taking its value
// from MixSettingsKeyDefaults (an empty or non-numeric value reads as 0).
// When no file exists there, MixSettings keeps its values.
void ReadMixSettings(std::string_view path);

// SwitchBroadcastOff: writes Broadcast = 0 into the group "Player" of the
// settings file (rewriting it when it exists) and sets MixSettings.Broadcast
// to 0. Called when the broadcast encoder or the server connection fails.
// The form with a path addresses another file in the same way.
void SwitchBroadcastOff();
void SwitchBroadcastOff(std::string_view path);
