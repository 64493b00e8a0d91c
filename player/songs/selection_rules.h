// The rules of a random pick: what the next pick of the random adding mode
// tests, and the selection queries written from them. The next-song choice
// runs the queries; the running mix's candidate table answers the same
// question from memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
