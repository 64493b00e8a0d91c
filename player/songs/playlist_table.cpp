// The playlist working table as a data model under EngineMutex.
#include "player/songs/playlist_table.h"

#include <utility>

#include "common/number_text.h"
#include "player/program/player_state.h"

const std::array<std::string_view, kPlaylistColumns> kPlaylistColumnTitles = {
    "No.", "Song", "Time", "BPM", "Pitch", "Jingle", "Intro start", "Intro end",
    "Break start", "Break end", "Samplerate", "Orig.BPM", "Intro loop begin",
    "Intro loop end", "Intro loop repeat", "Break loop begin", "Break loop end",
    "Break loop repeat", "Start time", "ID", "Shorten"};
const std::array<int, kPlaylistColumns> kPlaylistColumnWidths = {
    50, 354, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50};
const std::array<int, kVisibleColumns> kVisibleColumnWidths = {50, 349, 50, 60, 60};

namespace {

// Reads PlaylistTable.rows, so the caller must already hold the engine lock; every caller in this
// file takes LockEngine first. A negative row and a row equal to the row count both fail.
bool ValidRow(int64_t row) {
  return row >= 0 && row < static_cast<int64_t>(PlaylistTable.rows.size());
}

}  // namespace

std::string PlaylistCell(int64_t row, int col) {
  auto lock = LockEngine();
  // Out-of-range reads give the empty text, for example row -1, or col 21 (one past the last
  // column).
  if (!ValidRow(row) || col < 0 || col >= kPlaylistColumns) return {};
  return PlaylistTable.rows[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

// The text is copied under the lock inside PlaylistCell and parsed after that lock is released.
int64_t PlaylistCellInt(int64_t row, int col) { return ParseInteger(PlaylistCell(row, col)); }

double PlaylistCellDouble(int64_t row, int col) { return ParseDecimal(PlaylistCell(row, col)); }

void SetPlaylistCell(int64_t row, int col, std::string text) {
  auto lock = LockEngine();
  if (!ValidRow(row) || col < 0 || col >= kPlaylistColumns) return;
  PlaylistTable.rows[static_cast<size_t>(row)][static_cast<size_t>(col)] = std::move(text);
  // The revision grows even when the new text equals the old one. The GUI thread compares
  // revisions, so such a write still causes a redraw.
  ++PlaylistTable.revision;
}

void AppendPlaylistRow(PlaylistRow row) {
  auto lock = LockEngine();
  PlaylistTable.rows.push_back(std::move(row));
  ++PlaylistTable.revision;
}

void ClearPlaylistRows() {
  auto lock = LockEngine();
  PlaylistTable.rows.clear();
  // Resetting the selection keeps it -1 or a valid index once the rows are gone.
  PlaylistTable.selected = -1;
  ++PlaylistTable.revision;
}

void SelectPlaylistRow(int64_t row) {
  auto lock = LockEngine();
  // Any invalid row clears the selection. For example, row 5 in a 3-row table becomes -1. When
  // nothing changes, the early return skips the revision bump, so no redraw follows.
  const int64_t selected = ValidRow(row) ? row : -1;
  if (selected == PlaylistTable.selected) return;
  PlaylistTable.selected = selected;
  ++PlaylistTable.revision;
}

int64_t SelectedPlaylistRow() {
  auto lock = LockEngine();
  return PlaylistTable.selected;
}

int64_t PlaylistTableRowCount() {
  auto lock = LockEngine();
  return static_cast<int64_t>(PlaylistTable.rows.size());
}

PlaylistWorkingTable PlaylistSnapshot() {
  auto lock = LockEngine();
  // Rows, selection and revision are copied under one lock, so the GUI thread sees them as one
  // consistent state.
  return PlaylistTable;
}

uint64_t PlaylistRevision() {
  auto lock = LockEngine();
  // The GUI thread compares this value with a snapshot's revision to decide whether to take a new
  // snapshot.
  return PlaylistTable.revision;
}
