// Next-song selection.
#include "player/next_song.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/number_text.h"
#include "player/mix_filters.h"
#include "player/mix_settings.h"
#include "player/player_state.h"
#include "player/skipped_songs.h"
#include "player/song_candidates.h"
#include "player/song_loading.h"

namespace {

// Field `index` (from 1) of a comma list; "" past its end.
std::string_view CommaField(std::string_view list, int64_t index) {
  int64_t n = 1;
  size_t start = 0;
  while (n < index) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
    ++n;
  }
  size_t end = list.find(',', start);
  return list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Playing mode in both kinds of mix: the song of the row after PlaylistPos,
// or, when that song cannot play, of the first row after it whose song can
// (NextDeckRow says which). Ids beyond the last row are left over from an
// earlier, longer playlist and never used. Returns the number of rows passed
// over before the loaded one, or -1 when nothing loaded.
int64_t LoadFollowingRow() {
  int64_t row = 0;
  {
    auto lock = LockEngine();
    row = PlaylistPos + 1;
  }
  for (int64_t passed = 0;; ++passed, ++row) {
    int64_t id = 0;
    int deck = 0;
    {
      auto lock = LockEngine();
      deck = NextDeck;
      if (row < 1 || row >= PlaylistRowCount || row >= kPlaylistIdSlots) {
        DeckRecord(deck).path.clear();
        NextDeckRow = PlaylistPos + 1;
        return -1;
      }
      id = PlaylistIds[static_cast<size_t>(row)];
    }
    const SongLoad load = LoadSongById(deck, id, 0, 1);
    if (load.outcome == LoadOutcome::kSkipped) continue;
    if (load.outcome == LoadOutcome::kNoSong && !load.queryFailed) {
      // The row's song has left the collection since the playlist was built
      // (deleted, or the database replaced by a smaller copy): passed over
      // like a song that cannot play. A database that does not answer ends
      // the search instead of costing a query per row.
      ReportSkippedSong(id, "not in the collection");
      continue;
    }
    auto lock = LockEngine();
    NextDeckRow = row;
    return load.outcome == LoadOutcome::kLoaded ? passed : -1;
  }
}

// SelectFromIdList: SelectNextSong for a mix that plays an id list. A song
// that cannot play costs its id field and the next one is tried.
bool SelectFromIdList(uint8_t adding) {
  if (adding == 0) {
    {
      auto lock = LockEngine();
      if (!MixSettings.MixSequence.empty() && IdList.empty()) IdList = MixSettings.MixSequence;
      const int64_t fields = static_cast<int64_t>(std::count(IdList.begin(), IdList.end(), ',')) + 1;
      if (IdListIndex > fields) {
        IncomingDeckRecord().path.clear();
        return false;
      }
    }
    const int64_t passed = LoadFollowingRow();
    if (passed < 0) return false;
    auto lock = LockEngine();
    IdListIndex += passed + 1;
    return true;
  }
  while (true) {
    int64_t id = 0;
    int deck = 0;
    {
      auto lock = LockEngine();
      if (!MixSettings.MixSequence.empty() && IdList.empty()) IdList = MixSettings.MixSequence;
      const int64_t fields = static_cast<int64_t>(std::count(IdList.begin(), IdList.end(), ',')) + 1;
      if (IdListIndex > fields) {
        IncomingDeckRecord().path.clear();
        return false;
      }
      deck = NextDeck;
      id = ParseInteger(CommaField(IdList, IdListIndex));
    }
    const SongLoad load = LoadSongById(deck, id, 1, 1);
    if (load.outcome == LoadOutcome::kNoSong) return false;
    auto lock = LockEngine();
    IdListIndex += 1;
    if (load.outcome == LoadOutcome::kLoaded) return true;
  }
}

}  // namespace

SelectionRules ReadSelectionRules() {
  auto lock = LockEngine();
  SelectionRules r;
  switch (MixSettings.SortBPM) {
    case 1:
      r.clause = BpmClause::kAscending;
      r.lowText = FormatNumber(LastAddedBpm);
      r.highText = FormatNumber(LastAddedBpm + 1);
      break;
    case 2:
      r.clause = BpmClause::kDescending;
      r.lowText = FormatNumber(LastAddedBpm - 1);
      r.highText = FormatNumber(LastAddedBpm);
      break;
    default: {  // 0, and any value a hand-edited settings file may hold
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
  r.lastId = PlaylistRowCount >= 1 ? PlaylistIds[static_cast<size_t>(PlaylistRowCount - 1)] : 0;
  const int64_t n = MixSettings.LastSongsToIgnore;
  if (n > 0) {
    const int64_t m = std::min<int64_t>(PlaylistRowCount, n - 2);
    for (int64_t i = 1; i <= m; ++i) {
      const int64_t id = PlaylistIds[static_cast<size_t>(PlaylistRowCount - i)];
      if (id > 0) r.excluded.push_back(id);
    }
    r.excluded.push_back(r.lastId);
  }
  const SongRecord& last = CurrentDeckRecord();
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
      bpm = "(BPM > " + r.lowText + " AND BPM < " + r.highText + ")";
      break;
  }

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
  if (r.explicitRules && r.strictFormat) return q;
  const std::string kept = r.explicitRules ? combine : r.strictFormat ? filters : combine + filters;
  q.retry1 = head + kept + lastExclusion + tail;
  if (!r.explicitRules && !r.strictFormat) q.retry2 = head + lastExclusion + tail;
  return q;
}

bool SelectNextSong(uint8_t adding) {
  bool idListMix = false;
  {
    auto lock = LockEngine();
    idListMix = !MixSettings.MixSequence.empty() || !IdList.empty();
  }
  if (idListMix) return SelectFromIdList(adding);
  if (adding == 0) return LoadFollowingRow() >= 0;

  int deck = 0;
  {
    auto lock = LockEngine();
    deck = CurrentDeck;
  }
  // The running mix's candidate table answers the pick when it can; the
  // queries below are the way that always works.
  if (const std::optional<bool> picked = PickFromSongCandidates(deck, {})) return *picked;
  const SelectionQueries q = RandomSelectionQueries();
  std::set<int64_t> skipped;  // songs of this pick that cannot play
  if (LoadPickSkipping(deck, q.first, skipped)) return true;
  if (q.retry1.empty()) return false;
  if (LoadPickSkipping(deck, q.retry1, skipped)) return true;
  if (q.retry2.empty()) return false;
  return LoadPickSkipping(deck, q.retry2, skipped);
}
