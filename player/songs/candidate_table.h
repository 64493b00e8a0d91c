// The in-memory candidate table of a random mix: its rows and what they were
// built from. Only song_candidates.cpp reads or writes one; the type stands
// apart so that the player's state record can hold the running mix's table.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "player/songs/song_query_values.h"

struct CandidateTable {
  bool started = false;  // a mix started: random picks use the table
  bool built = false;    // the rows below belong to `stamp` and `filters`
  bool usable = false;   // the build succeeded and the rows mirror SQLite exactly
  SongDataStamp stamp;
  std::string filters;
  // One entry per song with a numeric bpm, in ascending bpm order.
  std::vector<double> bpm;
  std::vector<int64_t> id;
  std::vector<uint8_t> flags;
  std::vector<uint32_t> matches;  // scratch of the window scan
  // The last window's bound texts and SQLite's reading of them, which
  // depends on the texts alone: a pick in the same window reads nothing.
  std::string lowText, highText;
  std::optional<SongBounds> bounds;
};
