// The in-memory form of one row of the `music` table as a deck holds it: marker
// times already in seconds, full file and sleeve paths, the two 32-beat grids
// and, once opened, the song's decoding stream.
#pragma once
#include <cstdint>
#include <string>

// SongRecord: one deck's song. A deck is all zero with empty texts until its
// first load; each load overwrites only the fields the loader names (see
// LoadSongRecord), so a failed load can leave a partly overwritten record.
// Invariant: `path` empty means the deck holds no playable song; the
// transition engine and the status tick rely on that sign alone.
struct SongRecord {
  double introprefix = 0;   // seconds the song starts before its intro begin
  uint8_t introfade = 0;
  double introstart = 0;
  double introend = 0;
  uint8_t introbass = 0;
  uint8_t intromelody = 0;
  uint8_t introvocal = 0;
  uint8_t introbeats = 0;
  uint8_t breakfade = 0;
  double breakstart = 0;    // the mix point
  double breakend = 0;
  std::string introbeatgrid;  // 32 times, each followed by "\n"; loading mode only
  uint8_t breakbass = 0;
  uint8_t breakmelody = 0;
  uint8_t breakvocal = 0;
  uint8_t breakbeats = 0;
  std::string breakbeatgrid;
  std::string path;         // MusicPath + stored file name, backslashes; empty = no song
  double bpm = 0;
  uint32_t channel = 0;     // decoding stream; 0 when none or when opening failed
  std::string artist;       // upper case (or the file-name part, see LoadSongRecord)
  std::string title;
  int64_t id = 0;
  std::string sleevepath;
  int64_t year = 0;
  std::string label;
  std::string catno;
  std::string country;
  std::string genre;
  double breakmute = 0;      // seconds before the break end; 0 = none
  double breakcontinue = 0;  // seconds after the break end; 0 = none
  std::string introloopstart;  // marker texts as stored
  std::string introloopend;
  std::string breakloopstart;
  std::string breakloopend;
  int32_t introlooprepeat = 0;  // 0 whenever introloopstart is empty
  int32_t breaklooprepeat = 0;  // 0 whenever breakloopstart is empty
  std::string skipstart;
  std::string skipend;
};
