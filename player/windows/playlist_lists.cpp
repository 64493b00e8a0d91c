// The playlist lists of the main window and the snapshot they show.
#include "player/windows/playlist_lists.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "platform/gui/gui.h"
#include "player/program/player_state.h"
#include "player/songs/playlist_table.h"
#include "player/windows/main_window_controls.h"

namespace {

using ShownTable = ShownPlaylist;
// This file's part of the player's state record (player_state.h).
std::shared_ptr<ShownTable>& g_shown = Player.windows.shownPlaylist;

// Reads cells straight from the shared ShownTable. Both lists hold the same ShownTable, so when
// RefreshPlaylistLists swaps in a new table, both lists pick it up without being bound again.
class PlaylistSource : public gui::ListSource {
 public:
  PlaylistSource(std::shared_ptr<ShownTable> shown, int columns) : shown_(std::move(shown)), columns_(columns) {}
  int RowCount() const override { return static_cast<int>(shown_->table->rows.size()); }
  std::string Cell(int row, int column) const override {
    const auto& rows = shown_->table->rows;
    // An out-of-range row or column gives an empty cell. Since columns_ bounds the column, the
    // visible list (kVisibleColumns) never reads past its first columns.
    if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 || column >= columns_) return {};
    return rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
  }

 private:
  std::shared_ptr<ShownTable> shown_;
  int columns_;
};

}  // namespace

void BindPlaylistLists() {
  gui::BindListSource(kGadgetPlaylist, std::make_shared<PlaylistSource>(g_shown, kVisibleColumns));
  gui::BindListSource(kGadgetWorkingList, std::make_shared<PlaylistSource>(g_shown, kPlaylistColumns));
  // The largest revision makes the next RefreshPlaylistLists take a snapshot, unless
  // PlaylistRevision returns that very value.
  g_shown->revision = std::numeric_limits<uint64_t>::max();
  g_shown->selected = -1;
}

void RefreshPlaylistLists() {
  const uint64_t revision = PlaylistRevision();
  // With an unchanged revision nothing is replaced, and the lists keep painting the snapshot they
  // already hold.
  if (revision == g_shown->revision) return;
  auto snapshot = std::make_shared<PlaylistWorkingTable>(PlaylistSnapshot());
  // The stored revision comes from the snapshot itself, so a change made between the two reads is
  // taken up on the next call.
  g_shown->revision = snapshot->revision;
  const int64_t selected = snapshot->selected;
  g_shown->table = std::move(snapshot);
  for (int list : {kGadgetWorkingList, kGadgetPlaylist}) {
    gui::ListSourceChanged(list);
    gui::SetGadgetState(list, selected);
  }
  // Scrolls only when the selection moves to a real row. For example, -1 or the row shown last
  // leaves the scroll position alone.
  if (selected >= 0 && selected != g_shown->selected) {
    gui::EnsureListRowVisible(kGadgetPlaylist, static_cast<int>(selected));
  }
  g_shown->selected = selected;
}
