// A small song collection for the player's tests: a music database made with
// the suite's own table code, empty stand-in audio files and the player state
// reset around each test, with the fake audio engine installed.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// TestSong: one row of the music table; times in seconds (written in the
// stored marker form), empty optional texts stay empty.
struct TestSong {
  int64_t id = 0;  // 0: assigned by the database
  std::string artist = "Artist";
  std::string title = "Title";
  double bpm = 124;
  double introprefix = 0;
  double introstart = 10, introend = 26;
  double breakstart = 200, breakend = 216;
  double breakmute = 0, breakcontinue = 0;
  int introbass = 0, introvocal = 0, intromelody = 0, introbeats = 1;
  int breakbass = 0, breakvocal = 0, breakmelody = 0, breakbeats = 1;
  int introfade = 0, breakfade = 0;
  std::string introbeatlist, breakbeatlist;  // stored form
  std::string genre, country, label, catno;
  int64_t year = 0;
  std::string filename;  // "" gives "song<id>.mp3"; "-" stores an empty name
  bool createFile = true;
  std::string sleeve;
  std::string introloopstart, introloopend, breakloopstart, breakloopend;  // stored texts
  int introlooprepeat = 0, breaklooprepeat = 0;
  std::string skipstart, skipend;
};

// StoredTime: seconds in the stored marker form ("01.05.2500").
std::string StoredTime(double seconds);

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // AddSongs: creates the database (first call) and inserts the rows, then
  // opens it as the player's song connection. Returns the ids given.
  std::vector<int64_t> AddSongs(const std::vector<TestSong>& songs);
  // Queries: the statements run on the song connection since the last call.
  std::vector<std::string> TakeQueries();
  // ExecOnSongDatabase: runs `sql` on the song database through a connection
  // of its own, as another program (the collection editor) would.
  void ExecOnSongDatabase(const std::string& sql);

  std::string folder_;      // native, ends with '/'
  std::string musicDir_;    // native, ends with '/'
  std::string databasePath_;
  std::vector<std::string> queries_;
};

// SpreadSongs: `n` songs whose BPMs lie inside the collection's bounds around
// 124 (122 and 126 at the ends), so a random mix at 124 always finds some.
std::vector<TestSong> SpreadSongs(int n);

// RowTexts: column `col` of every playlist row.
std::vector<std::string> ColumnTexts(int col);
