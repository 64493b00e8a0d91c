// The GUI thread's state of the player's windows. Only the window files read
// or write it; the types stand apart so that the player's state record can
// hold them.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "player/songs/playlist_working_table.h"

// The table both playlist lists show (playlist_lists.cpp): a snapshot of the
// working table, replaced by RefreshPlaylistLists, so painting never waits
// for the engine lock. The lists' sources share it.
struct ShownPlaylist {
  std::shared_ptr<const PlaylistWorkingTable> table = std::make_shared<PlaylistWorkingTable>();
  uint64_t revision = std::numeric_limits<uint64_t>::max();
  int64_t selected = -1;  // the selection last shown; the list scrolls only when it moves
};

// SettingsApplyHost: what Apply of the settings window (settings_apply.cpp)
// needs of the windows above it, handed over by the main window when it is
// created (AttachSettingsApply). An empty role does nothing.
struct SettingsApplyHost {
  // The main window's volume bar set on the new mix's mixer.
  std::function<void()> applyVolume;
  // Closes the settings window and enables the main window.
  std::function<void()> closeWindow;
};

struct PlayerWindowsRecord {
  std::shared_ptr<ShownPlaylist> shownPlaylist = std::make_shared<ShownPlaylist>();
  // The settings window (settings_window.cpp): whether it is open; the file
  // it reads and writes (settings_window_file.cpp; "": SettingsFilePath()).
  bool settingsOpen = false;
  std::string settingsFile;
  // The main loop answers the broadcast worker's outcome event (bound at the
  // first new mix, broadcast_start.cpp).
  bool broadcastOutcomeBound = false;
  SettingsApplyHost settingsApply;  // owner: settings_apply.cpp
};
