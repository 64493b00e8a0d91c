// Skipped songs: their report line and the exclusions of a repeated pick.
#include "player/songs/skipped_songs.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "player/program/player_state.h"

void NoteUnplayableSong(int64_t id) {
  // The ids form a set, so noting the same song twice leaves one entry.
  std::lock_guard<std::mutex> lock(Player.unplayable.lock);
  Player.unplayable.ids.insert(id);
}

std::set<int64_t> KnownUnplayableSongs() {
  std::lock_guard<std::mutex> lock(Player.unplayable.lock);
  // The set is returned as a copy, so callers can iterate it without holding the lock.
  return Player.unplayable.ids;
}

void ForgetUnplayableSongs() {
  std::lock_guard<std::mutex> lock(Player.unplayable.lock);
  Player.unplayable.ids.clear();
}

void ReportSkippedSong(int64_t id, std::string_view reason) {
  const std::string line = "Skipped song " + std::to_string(id) + ": " + std::string(reason) + "\n";
  // One write, so lines from several threads never mix.
  const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  (void)written;
}

std::string WithoutSongs(std::string_view query, const std::set<int64_t>& skipped) {
  if (skipped.empty()) return std::string(query);
  // This decides whether the first term opens a WHERE or extends the existing one.
  const bool hasWhere = query.find(" WHERE ") != std::string_view::npos;
  std::string terms;
  for (const int64_t id : skipped) {
    terms += (terms.empty() && !hasWhere) ? " WHERE id <> " : " AND id <> ";
    terms += std::to_string(id);
  }
  const size_t order = query.find(" ORDER BY ");
  const size_t limit = query.find(" LIMIT ");
  // Terms go before whichever of " ORDER BY " and " LIMIT " is found first, or at the end when
  // neither is present. For example, "... WHERE x ORDER BY RANDOM() LIMIT 1" with {4, 7} becomes
  // "... WHERE x AND id <> 4 AND id <> 7 ORDER BY RANDOM() LIMIT 1".
  size_t at = std::min(order, limit);
  if (at == std::string_view::npos) at = query.size();
  std::string out(query.substr(0, at));
  out += terms;
  out += query.substr(at);
  return out;
}
