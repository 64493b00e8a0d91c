// The GUI thread's state of the player's windows. Only the window files read
// or write it; the types stand apart so that the player's state record can
// hold them.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "player/songs/playlist_table.h"

// The table both playlist lists show (playlist_lists.cpp): a snapshot of the
// working table, replaced by RefreshPlaylistLists, so painting never waits
// for the engine lock. The lists' sources share it.
struct ShownPlaylist {
  std::shared_ptr<const PlaylistWorkingTable> table = std::make_shared<PlaylistWorkingTable>();
  uint64_t revision = std::numeric_limits<uint64_t>::max();
  int64_t selected = -1;  // the selection last shown; the list scrolls only when it moves
};

struct PlayerWindowsRecord {
  std::shared_ptr<ShownPlaylist> shownPlaylist = std::make_shared<ShownPlaylist>();
  // The settings window (settings_window.cpp): whether it is open, and the
  // file it reads and writes ("": SettingsFilePath()).
  bool settingsOpen = false;
  std::string settingsFile;
  // The main loop answers the broadcast worker's outcome event (bound at the
  // first new mix, broadcast_start.cpp).
  bool broadcastOutcomeBound = false;
};
