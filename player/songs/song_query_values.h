// Small values of the song queries that the player's state record also
// holds (the candidate table, the connection), apart from the routines that
// make them (song_database.h).
#pragma once
#include <cstdint>

// SongDataStamp: tells whether the collection may have changed since an
// earlier stamp: `connection` counts the openings and closings of the
// player's connection, `version` is SQLite's data version of that connection,
// which moves whenever another connection (the collection editor) commits to
// the file. -1 while the connection is closed.
struct SongDataStamp {
  uint64_t connection = 0;
  int64_t version = -1;
  bool operator==(const SongDataStamp&) const = default;
};

// SongBounds: the two bounds of a BPM window as SQLite reads their texts
// (SongBoundsAsReal).
struct SongBounds {
  double low = 0;
  double high = 0;
};
