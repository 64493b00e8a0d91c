// Next-song selection.
#include "player/songs/next_song.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/number_text.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/skipped_songs.h"
#include "player/songs/selection_rules.h"
#include "player/songs/song_candidates.h"
#include "player/songs/song_loading.h"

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

// IdListEnded: the id list (taken from the mix settings when it is still
// empty) has no field left at IdListIndex; the incoming deck is then
// emptied. EngineMutex held.
bool IdListEnded() {
  assert(EngineLockHeld());
  if (!MixSettings.MixSequence.empty() && IdList.empty()) IdList = MixSettings.MixSequence;
  const int64_t fields = static_cast<int64_t>(std::count(IdList.begin(), IdList.end(), ',')) + 1;
  if (IdListIndex <= fields) return false;
  IncomingDeckRecord().path.clear();
  return true;
}

// SelectFromIdList: SelectNextSong for a mix that plays an id list. A song
// that cannot play costs its id field and the next one is tried.
bool SelectFromIdList(uint8_t adding) {
  if (adding == 0) {
    {
      auto lock = LockEngine();
      if (IdListEnded()) return false;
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
      if (IdListEnded()) return false;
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

bool LoadPickSkipping(int deck, std::string_view query, std::set<int64_t>& skipped) {
  std::set<int64_t> excluded = skipped;
  const std::set<int64_t> known = KnownUnplayableSongs();
  excluded.insert(known.begin(), known.end());
  while (true) {
    const SongLoad load = LoadSong(deck, WithoutSongs(query, excluded), 1, 1);
    if (load.outcome != LoadOutcome::kSkipped) return load.outcome == LoadOutcome::kLoaded;
    skipped.insert(load.id);
    NoteUnplayableSong(load.id);
    if (!excluded.insert(load.id).second) return false;  // the query ignores the exclusion
  }
}
