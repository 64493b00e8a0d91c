// The rules of a random pick and the selection queries.
#include "player/songs/selection_rules.h"

#include <algorithm>
#include <string>

#include "common/number_text.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/mix_filters.h"

// All inputs are read under one engine lock, so the clause, exclusions and combine bits describe
// the same moment of the player state.
SelectionRules ReadSelectionRules() {
  auto lock = LockEngine();
  SelectionRules r;
  switch (MixSettings.SortBPM) {
    case 1:
      r.clause = BpmClause::kAscending;
      // Ascending mode bounds the pick from LastAddedBpm to one more, for example 128 to 129, with
      // both ends included.
      r.lowText = FormatNumber(LastAddedBpm);
      r.highText = FormatNumber(LastAddedBpm + 1);
      break;
    case 2:
      r.clause = BpmClause::kDescending;
      r.lowText = FormatNumber(LastAddedBpm - 1);
      r.highText = FormatNumber(LastAddedBpm);
      break;
    default: {  // 0, and any value a hand-edited settings file may hold
      // Window mode is MixBpm plus or minus BpmRange, clipped to the collection's range. For
      // example, MixBpm 125, range 5 and DbMinBpm 122 give a low of 122 and a high of 130.
      const double range = static_cast<double>(MixSettings.BpmRange);
      double low = MixBpm - range;
      double high = MixBpm + range;
      if (static_cast<double>(DbMinBpm) > low) low = static_cast<double>(DbMinBpm);
      if (static_cast<double>(DbMaxBpm) < high) high = static_cast<double>(DbMaxBpm);
      r.lowText = FormatNumber(low);
      r.highText = FormatNumber(high);
      break;
    }
  }
  // With an empty playlist lastId is 0.
  r.lastId = PlaylistRowCount >= 1 ? PlaylistIds[static_cast<size_t>(PlaylistRowCount - 1)] : 0;
  const int64_t n = MixSettings.LastSongsToIgnore;
  if (n > 0) {
    // Here i = 1 is the last row itself. With LastSongsToIgnore 5 and 10 rows, the ids at indices
    // 9, 8 and 7 are added, then lastId. Ids of 0 or below are skipped. Values 1 and 2 make m
    // non-positive, leaving only lastId.
    const int64_t m = std::min<int64_t>(PlaylistRowCount, n - 2);
    for (int64_t i = 1; i <= m; ++i) {
      const int64_t id = PlaylistIds[static_cast<size_t>(PlaylistRowCount - i)];
      if (id > 0) r.excluded.push_back(id);
    }
    r.excluded.push_back(r.lastId);
  }
  const SongRecord& last = CurrentDeckRecord();
  // When the outgoing song's break has a sound whose mixing is switched off, the next song's intro
  // must lack it. The melody rule is also set by a vocal break when MixMelodiesVocals is 0.
  if (last.breakbass != 0 && MixSettings.MixBasses == 0) r.combine |= kIntroBassZero;
  if (last.breakvocal != 0 && MixSettings.MixVocals == 0) r.combine |= kIntroVocalZero;
  if ((last.breakmelody != 0 && MixSettings.MixMelodies == 0) ||
      (last.breakvocal != 0 && MixSettings.MixMelodiesVocals == 0)) {
    r.combine |= kIntroMelodyZero;
  }
  if (last.breakbeats != 0 && MixSettings.MixBeats == 0) r.combine |= kIntroBeatsZero;
  r.explicitRules = MixSettings.MixExplicit != 0;
  r.strictFormat = MixSettings.StrictFormat != 0;
  return r;
}

SelectionQueries RandomSelectionQueries() {
  const SelectionRules r = ReadSelectionRules();
  std::string bpm;
  switch (r.clause) {
    case BpmClause::kAscending:
      bpm = "(BPM >= " + r.lowText + " AND BPM <= " + r.highText + ")";
      break;
    case BpmClause::kDescending:
      bpm = "(BPM <= " + r.highText + " AND BPM >= " + r.lowText + ")";
      break;
    case BpmClause::kWindow:
      // Only the window clause excludes its bounds, so a song exactly on MixBpm ± range is left
      // out.
      bpm = "(BPM > " + r.lowText + " AND BPM < " + r.highText + ")";
      break;
  }

  // This exclusion is added only to the retries; the first query relies on `exclusions`.
  const std::string lastExclusion = " AND id <> " + std::to_string(r.lastId);
  std::string exclusions;
  for (const int64_t id : r.excluded) exclusions += " AND id <> " + std::to_string(id);

  std::string combine;
  if (r.combine & kIntroBassZero) combine += " AND introbass = 0 ";
  if (r.combine & kIntroVocalZero) combine += " AND introvocal = 0 ";
  if (r.combine & kIntroMelodyZero) combine += " AND intromelody = 0 ";
  if (r.combine & kIntroBeatsZero) combine += " AND introbeats = 0 ";

  const std::string filters = MixFilterText();
  const std::string head = "SELECT * FROM music WHERE " + bpm + exclusions;
  const std::string tail = " ORDER BY RANDOM() LIMIT 1";

  SelectionQueries q;
  q.first = head + combine + filters + tail;
  // With both settings on there is no retry, and retry1 and retry2 stay empty.
  if (r.explicitRules && r.strictFormat) return q;
  // MixExplicit keeps only the combine rules and StrictFormat keeps only the filters. With neither
  // set, retry1 keeps both and adds the last-id exclusion, and retry2 drops both. Every retry
  // keeps the recent-row exclusions from `head`.
  const std::string kept = r.explicitRules ? combine : r.strictFormat ? filters : combine + filters;
  q.retry1 = head + kept + lastExclusion + tail;
  if (!r.explicitRules && !r.strictFormat) q.retry2 = head + lastExclusion + tail;
  return q;
}
