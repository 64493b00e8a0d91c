// The in-memory candidate table of a random mix.
#include "player/songs/song_candidates.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include "common/number_text.h"
#include "platform/os/random.h"
#include "player/program/player_state.h"
#include "player/songs/mix_filters.h"
#include "player/songs/selection_rules.h"
#include "player/songs/skipped_songs.h"
#include "player/songs/song_database.h"
#include "player/songs/song_loading.h"

namespace {

// Flag bits of a table row: which static conditions of the selection queries
// the song meets: the four CombineRule bits (selection_rules.h) and this one, the
// whole filter text of the mix.
constexpr uint8_t kPassesFilters = 16;

// Doubles hold every integer up to this magnitude exactly; beyond it SQLite's
// integer-to-real comparison and a comparison of doubles can differ.
constexpr int64_t kExactIntegerMax = int64_t{1} << 53;
constexpr double kExactIntegerLimit = static_cast<double>(kExactIntegerMax);

// Random draws inside the window before the window is scanned for the
// matches; any number keeps the draw uniform over the matches.
constexpr int kDrawTries = 64;

// PickRules: what the selection queries of one pick test, shared with the
// query texts.
using PickRules = SelectionRules;

// One query of the relaxation order: which flags a song needs and whether the
// retry's own " AND id <> last id" applies.
struct PickStep {
  uint8_t required = 0;
  bool excludeLast = false;
};

// PickSteps: the first query and the retries the relaxation allows.
std::vector<PickStep> PickSteps(const PickRules& r) {
  std::vector<PickStep> steps;
  steps.push_back({static_cast<uint8_t>(r.combine | kPassesFilters), false});
  if (r.explicitRules && r.strictFormat) return steps;
  const uint8_t kept = r.explicitRules   ? r.combine
                       : r.strictFormat ? static_cast<uint8_t>(kPassesFilters)
                                        : static_cast<uint8_t>(r.combine | kPassesFilters);
  steps.push_back({kept, true});
  if (!r.explicitRules && !r.strictFormat) steps.push_back({0, true});
  return steps;
}

// A bound the table can compare exactly as SQLite compares the query's
// number: finite (the texts of other values are not numbers in SQL) and within
// the range where integers and doubles agree.
bool ComparableBound(std::string_view text) {
  double v = 0;
  return ParseDecimalPrefix(text, v) == text.size() && std::isfinite(v) && std::fabs(v) <= kExactIntegerLimit;
}

// The running mix's candidate table: this file's part of the player's state
// record (player_state.h), used under its lock.
std::mutex& g_table_mutex = Player.candidates.lock;
CandidateTable& g_table = Player.candidates.table;

// BuildQuery: every song with a numeric bpm and its flags for `filters`.
// Rows whose bpm is NULL, text or a blob never meet a BPM clause (each clause
// bounds the bpm from both sides, and SQLite orders those types outside the
// numbers), so the table leaves them out. The range from -9e999 to 9e999
// (SQLite's texts of the infinities) holds exactly the numbers, and the BPM
// index finds it without asking every row for its type.
std::string BuildQuery(const std::string& filters) {
  return "SELECT id, bpm, (CASE WHEN introbass = 0 THEN 1 ELSE 0 END) + "
         "(CASE WHEN introvocal = 0 THEN 2 ELSE 0 END) + (CASE WHEN intromelody = 0 THEN 4 ELSE 0 END) + "
         "(CASE WHEN introbeats = 0 THEN 8 ELSE 0 END) + (CASE WHEN 1" +
         filters + " THEN 16 ELSE 0 END) FROM music WHERE bpm >= -9e999 AND bpm <= 9e999 ORDER BY bpm";
}

// Rebuild: fills `t` from the database for `filters` and `stamp`.
void Rebuild(CandidateTable& t, const std::string& filters, const SongDataStamp& stamp) {
  t.bpm.clear();
  t.id.clear();
  t.flags.clear();
  t.built = true;
  t.stamp = stamp;
  t.filters = filters;
  bool exact = true;
  const bool ran = ForEachSongRow(BuildQuery(filters), {}, [&](const os::SqliteStatement& row) {
    if (row.ColumnStorageOf(1) == os::ColumnStorage::kInteger) {
      const int64_t v = row.ColumnInt64(1);
      if (v > kExactIntegerMax || v < -kExactIntegerMax) exact = false;
    }
    t.id.push_back(row.ColumnInt64(0));
    t.bpm.push_back(row.ColumnDouble(1));
    t.flags.push_back(static_cast<uint8_t>(row.ColumnInt64(2)));
  });
  t.usable = ran && exact;
  if (!t.usable) return;
  // SQLite orders numbers by value, and within the exact range the doubles
  // keep that order, which the binary search of every pick relies on.
  assert(std::is_sorted(t.bpm.begin(), t.bpm.end()));
}

// Window: the table rows [begin, end) inside the BPM clause.
struct Window {
  size_t begin = 0, end = 0;
};

// PrepareWindow: refreshes the table when needed and finds the window of
// `rules`. nullopt when the table cannot answer. The caller holds
// g_table_mutex.
std::optional<Window> PrepareWindow(const PickRules& rules) {
  CandidateTable& t = g_table;
  if (!t.started) return std::nullopt;
  if (!ComparableBound(rules.lowText) || !ComparableBound(rules.highText)) return std::nullopt;
  const SongDataStamp stamp = CurrentSongDataStamp();
  std::string filters = MixFilterText();
  if (!t.built || t.stamp != stamp || t.filters != filters) Rebuild(t, filters, stamp);
  if (!t.usable) return std::nullopt;

  // The query's bounds are compared as SQLite reads their texts: its
  // text-to-number conversion is not always the nearest double, and the
  // stored bpms went through that same conversion, so only SQLite's reading
  // of the bound decides a song that sits on it.
  if (!t.bounds || t.lowText != rules.lowText || t.highText != rules.highText) {
    t.bounds = SongBoundsAsReal(rules.lowText, rules.highText);
    t.lowText = rules.lowText;
    t.highText = rules.highText;
  }
  if (!t.bounds) return std::nullopt;
  const double low = t.bounds->low;
  const double high = t.bounds->high;

  const auto first = t.bpm.begin();
  const auto begin = rules.Inclusive() ? std::lower_bound(first, t.bpm.end(), low)
                                        : std::upper_bound(first, t.bpm.end(), low);
  const auto end = rules.Inclusive() ? std::upper_bound(first, t.bpm.end(), high)
                                       : std::lower_bound(first, t.bpm.end(), high);
  Window w;
  w.begin = static_cast<size_t>(begin - first);
  w.end = std::max(w.begin, static_cast<size_t>(end - first));
  return w;
}

// BannedIds: the ids one step keeps out, sorted for binary search.
std::vector<int64_t> BannedIds(const PickRules& rules, const PickStep& step, const SongIdSet& extra) {
  std::vector<int64_t> banned = rules.excluded;
  if (step.excludeLast) banned.push_back(rules.lastId);
  banned.insert(banned.end(), extra.begin(), extra.end());
  std::sort(banned.begin(), banned.end());
  return banned;
}

// RowMatches: whether row `i` has every flag of `required` and an id outside
// `banned` (sorted).
bool RowMatches(const CandidateTable& t, size_t i, uint8_t required, const std::vector<int64_t>& banned) {
  return (t.flags[i] & required) == required && !std::binary_search(banned.begin(), banned.end(), t.id[i]);
}

// ScanWindow: the rows of `w` that the step lets through, into t.matches.
void ScanWindow(CandidateTable& t, const Window& w, uint8_t required, const std::vector<int64_t>& banned) {
  t.matches.clear();
  for (size_t i = w.begin; i < w.end; ++i) {
    if (RowMatches(t, i, required, banned)) t.matches.push_back(static_cast<uint32_t>(i));
  }
}

// DrawFromWindow: a uniformly drawn matching song of the step, nullopt when
// none matches. Draws inside the window and keeps the first match; when the
// tries run out, scans the window and draws among its matches. Each match is
// equally likely either way.
std::optional<int64_t> DrawFromWindow(CandidateTable& t, const Window& w, uint8_t required,
                                      const std::vector<int64_t>& banned) {
  if (w.begin >= w.end) return std::nullopt;
  const int64_t last = static_cast<int64_t>(w.end - w.begin) - 1;
  for (int k = 0; k < kDrawTries; ++k) {
    const size_t i = w.begin + static_cast<size_t>(os::RandomInt(0, last));
    if (RowMatches(t, i, required, banned)) return t.id[i];
  }
  ScanWindow(t, w, required, banned);
  if (t.matches.empty()) return std::nullopt;
  const int64_t pick = os::RandomInt(0, static_cast<int64_t>(t.matches.size()) - 1);
  return t.id[t.matches[static_cast<size_t>(pick)]];
}

// ClearDeckLikeAnEmptyQuery: what LoadSongRecord does with a query that finds
// no row, so both ways of picking leave the deck alike.
void ClearDeckLikeAnEmptyQuery(int deck) {
  if (deck < 0 || deck >= kDeckCount) return;
  auto lock = LockEngine();
  DeckRecord(deck).id = 0;
  DeckRecord(deck).path.clear();
}

}  // namespace

void StartSongCandidates() {
  std::lock_guard<std::mutex> lock(g_table_mutex);
  g_table = CandidateTable{};
  g_table.started = true;
}

void ResetSongCandidates() { Player.candidates.Clear(); }

std::optional<bool> PickFromSongCandidates(int deck, const SongIdSet& extraExcluded) {
  const PickRules rules = ReadSelectionRules();
  // A song that cannot play is passed over as if it were not in the
  // collection: the step draws again without it, and later picks of the mix
  // leave it out from the start.
  SongIdSet excluded = extraExcluded;
  const std::set<int64_t> known = KnownUnplayableSongs();
  excluded.insert(known.begin(), known.end());
  bool firstStep = true;
  for (const PickStep& step : PickSteps(rules)) {
    while (true) {
      const std::vector<int64_t> banned = BannedIds(rules, step, excluded);
      std::optional<int64_t> id;
      {
        // Each step looks at the collection as it is then, as each query would.
        std::lock_guard<std::mutex> lock(g_table_mutex);
        const std::optional<Window> window = PrepareWindow(rules);
        if (!window && firstStep) return std::nullopt;
        if (window) id = DrawFromWindow(g_table, *window, step.required, banned);
      }
      firstStep = false;
      if (!id) {
        ClearDeckLikeAnEmptyQuery(deck);
        break;
      }
      const SongLoad load = LoadSongById(deck, *id, 1, 1);
      if (load.outcome == LoadOutcome::kLoaded) return true;
      if (load.outcome != LoadOutcome::kSkipped) break;
      NoteUnplayableSong(*id);
      excluded.insert(*id);
    }
  }
  return false;
}

std::optional<std::vector<std::vector<int64_t>>> SongCandidateLists(const SongIdSet& extraExcluded) {
  const PickRules rules = ReadSelectionRules();
  std::lock_guard<std::mutex> lock(g_table_mutex);
  const std::optional<Window> window = PrepareWindow(rules);
  if (!window) return std::nullopt;
  std::vector<std::vector<int64_t>> lists;
  for (const PickStep& step : PickSteps(rules)) {
    ScanWindow(g_table, *window, step.required, BannedIds(rules, step, extraExcluded));
    std::vector<int64_t> ids;
    ids.reserve(g_table.matches.size());
    for (uint32_t i : g_table.matches) ids.push_back(g_table.id[i]);
    std::sort(ids.begin(), ids.end());
    lists.push_back(std::move(ids));
  }
  return lists;
}
