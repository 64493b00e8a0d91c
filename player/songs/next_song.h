// Choosing and loading the song that follows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// SelectNextSong: adding 1 (while the playlist is built): picks the song of
// the next row and appends it through LoadSongRecord's adding mode: by
// position in the id list of an ID-list mix (into the next deck), otherwise
// by a random query inside the BPM window, away from recent rows, under the
// combine rules and filters, relaxed as MixExplicit and StrictFormat allow
// (into the current deck; the running mix's candidate table answers these
// picks when it can, song_candidates.h). adding 0 (while the mix plays): loads the song of
// row PlaylistPos + 1 into the next deck with its stream; when no row follows,
// empties the next deck's path and returns false. True when a song loaded.
// An ID-list mix past its last field empties the next deck's path and gives
// false. Any thread; takes EngineMutex only for short steps.
bool SelectNextSong(uint8_t adding);

// SelectionRules: what the next pick of the random adding mode tests, read
// from the player state in one place. The query texts and the running mix's
// candidate table (song_candidates.h) are both built from it, so the two
// always ask the same question.
enum class BpmClause {
  kWindow,      // "(BPM > low AND BPM < high)": MixBpm +- BpmRange within the collection
  kAscending,   // "(BPM >= low AND BPM <= high)": LastAddedBpm to LastAddedBpm + 1
  kDescending,  // "(BPM <= high AND BPM >= low)": LastAddedBpm - 1 to LastAddedBpm
};
// The combine rules as bits, in the order the queries write them.
enum CombineRule : uint8_t {
  kIntroBassZero = 1,    // " AND introbass = 0 "
  kIntroVocalZero = 2,   // " AND introvocal = 0 "
  kIntroMelodyZero = 4,  // " AND intromelody = 0 "
  kIntroBeatsZero = 8,   // " AND introbeats = 0 "
};
struct SelectionRules {
  BpmClause clause = BpmClause::kWindow;
  std::string lowText, highText;  // the clause's bounds as the queries write them
  std::vector<int64_t> excluded;  // the recent rows' " AND id <> N", nearest first (the last row's included)
  int64_t lastId = 0;             // the last row's song, kept out of every retry
  uint8_t combine = 0;            // CombineRule bits that apply
  bool explicitRules = false;     // MixExplicit: the combine rules are never dropped
  bool strictFormat = false;      // StrictFormat: the filters are never dropped
  // Whether a song exactly on a bound meets the clause.
  bool Inclusive() const { return clause != BpmClause::kWindow; }
};
// ReadSelectionRules: the rules of the next random pick. Takes EngineMutex.
SelectionRules ReadSelectionRules();

// RandomSelectionQueries: the query texts of the random adding mode for the
// current state, in the order they would run: the first query, then the
// retries the relaxation allows. Used by SelectNextSong; exposed so the exact
// texts can be checked.
struct SelectionQueries {
  std::string first;
  std::string retry1;  // empty when the relaxation allows no retry
  std::string retry2;  // empty when there is no second retry
};
SelectionQueries RandomSelectionQueries();
