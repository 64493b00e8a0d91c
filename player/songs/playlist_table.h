// The playlist working table: one row of 21 texts per playlist row, read by every
// part of the player (tempo, marker times, jingle, start time and skip length of
// each row). It is a data model guarded by EngineMutex; the two list widgets of
// the main window only show it, and no thread but the GUI thread touches them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/songs/playlist_working_table.h"

// Column titles and creation widths of the hidden list (all 21 columns) and
// of the visible list, which shows columns 0 to 4.
extern const std::array<std::string_view, kPlaylistColumns> kPlaylistColumnTitles;
extern const std::array<int, kPlaylistColumns> kPlaylistColumnWidths;
inline constexpr int kVisibleColumns = 5;
extern const std::array<int, kVisibleColumns> kVisibleColumnWidths;

// The accessors below take EngineMutex themselves (it is recursive, so a
// caller that already holds it may use them too). Reads out of range give the
// empty text and 0; writes out of range do nothing.

// PlaylistCell: a copy of the text at (row, col).
std::string PlaylistCell(int64_t row, int col);
// PlaylistCellInt: the text read as a decimal integer (leading blanks skipped,
// digits after an optional sign; anything else gives 0).
int64_t PlaylistCellInt(int64_t row, int col);
// PlaylistCellDouble: the text read as a decimal number, "." as the point; 0
// when it holds no number.
double PlaylistCellDouble(int64_t row, int col);
void SetPlaylistCell(int64_t row, int col, std::string text);
void AppendPlaylistRow(PlaylistRow row);
// ClearPlaylistRows: removes every row and the selection.
void ClearPlaylistRows();
// SelectPlaylistRow: the selection of both lists; -1 clears it.
void SelectPlaylistRow(int64_t row);
int64_t SelectedPlaylistRow();
int64_t PlaylistTableRowCount();
// PlaylistSnapshot: a copy of the whole table, for the GUI thread's redraw.
PlaylistWorkingTable PlaylistSnapshot();
uint64_t PlaylistRevision();
