#include "player/settings/settings_window_file.h"

#include <utility>

#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"

namespace {

// This file's part of the player's state record (window_state.h).
std::string& g_file = Player.windows.settingsFile;  // "" : SettingsFilePath()

}  // namespace

void SetSettingsWindowFile(std::string path) { g_file = std::move(path); }

std::string SettingsWindowFile() { return g_file.empty() ? SettingsFilePath() : g_file; }
