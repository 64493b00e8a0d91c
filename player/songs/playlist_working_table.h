// The playlist working table's rows, columns and selection, the values that
// the player's state record holds (playlist_table.h has the routines that
// read and change them).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kPlaylistColumns = 21;
// At most row 0 and 998 added rows; row 998 is the reserved row whose song
// starts the next playlist.
inline constexpr int64_t kMaxPlaylistRows = 999;
inline constexpr int64_t kReservedPlaylistRow = 998;

enum PlaylistColumn : int {
  kColNo = 0,            // "001", " #" appended on a jingle row
  kColSong = 1,          // artist " - " title
  kColTime = 2,          // FormatMinSec of the row's play time
  kColBpm = 3,           // bpm, two decimals, zero-padded to six characters
  kColPitch = 4,         // "0", later sign + two decimals + "%"
  kColJingle = 5,        // " " or a jingle id
  kColIntroStart = 6,
  kColIntroEnd = 7,
  kColBreakStart = 8,
  kColBreakEnd = 9,
  kColSamplerate = 10,   // playback rate in Hz
  kColOrigBpm = 11,      // MixBpm at this row
  kColIntroLoopBegin = 12,
  kColIntroLoopEnd = 13,
  kColIntroLoopRepeat = 14,
  kColBreakLoopBegin = 15,
  kColBreakLoopEnd = 16,
  kColBreakLoopRepeat = 17,
  kColStartTime = 18,    // days, then hh:mm:ss from the start of the mix
  kColId = 19,
  kColShorten = 20,      // skip length in whole seconds, "0" when played whole
};

using PlaylistRow = std::array<std::string, kPlaylistColumns>;

// PlaylistWorkingTable: the rows plus the selection both lists show.
// Invariants: `selected` is -1 or a valid row index; `revision` grows with
// every change, so the GUI thread redraws the lists only when it moved.
struct PlaylistWorkingTable {
  std::vector<PlaylistRow> rows;
  int64_t selected = -1;
  uint64_t revision = 0;
};
