// Filter clauses of a mix.
#include "player/songs/mix_filters.h"

#include "common/sql_text.h"
#include "player/settings/mix_settings.h"

namespace {

// Replaces each occurrence of `from` in one left-to-right pass.
std::string ReplaceAllOnce(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(s.size());
  size_t pos = 0;
  while (true) {
    size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // Resuming after the replaced text means text inserted from `to` is never searched again, so
    // doubling "'" into "''" ends.
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

}  // namespace

std::string BuildOrFilter(std::string_view column, std::string_view list) {
  if (list.empty()) return {};
  while (!list.empty() && list.front() == ',') list.remove_prefix(1);
  while (!list.empty() && list.back() == ',') list.remove_suffix(1);
  // Two passes leave "a , b" as "a,b": the first gives "a ,b" and the second removes the blank
  // before the comma.
  std::string text = ReplaceAllOnce(list, ", ", ",");
  text = ReplaceAllOnce(text, " ,", ",");
  text = ReplaceAllOnce(text, "'", "''");
  const std::string separator = "' OR " + std::string(column) + "='";
  // For column genre and list "House,Techno" this gives "genre='House' OR genre='Techno", which
  // the closing "')" below completes.
  text = std::string(column) + "='" + ReplaceAllOnce(text, ",", separator);
  return EscapeSqlText(" AND (" + text + "')");
}

std::string MixFilterText() {
  std::string text;
  for (const MixFilter& f : kMixFilters) text += BuildOrFilter(kMusicColumnNames[f.column], MixSettings.*f.list);
  return text;
}
