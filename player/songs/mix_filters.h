// The format filters of a mix (countries, genres, artists, labels, years) as
// SQL clauses on the music table.
#pragma once
#include <string>
#include <string_view>

#include "common/music_columns.h"
#include "player/settings/mix_settings.h"

// MixFilter: a format filter: its setting (a comma list), the column of the
// music table its values must match, and the line the "New mix" window
// reports when one of the values is not in the collection.
struct MixFilter {
  std::string MixSettingsRecord::*list;
  MusicColumn column;
  std::string_view notInCollection;
};

// The filters in the order their clauses are joined and the window checks them.
inline constexpr MixFilter kMixFilters[] = {
    {&MixSettingsRecord::MixCountries, kMusicCountry,
     "- One or more countries do not exist in Orvello Collection\n"},
    {&MixSettingsRecord::MixGenres, kMusicGenre, "- One or more genres do not exist in Orvello Collection\n"},
    {&MixSettingsRecord::MixArtists, kMusicArtist, "- One or more artists do not exist in Orvello Collection\n"},
    {&MixSettingsRecord::MixLabels, kMusicLabel, "- One or more labels do not exist in Orvello Collection\n"},
    {&MixSettingsRecord::MixYears, kMusicYear, "- One or more years do not exist in Orvello Collection\n"},
};

// BuildOrFilter: one comma-separated filter setting as " AND (column='a' OR
// column='b')", or "" for an empty list. Commas at both ends are dropped, one
// blank after or before each comma is removed, single quotes are doubled and
// the whole clause passes EscapeSqlText, so a value matches the stored form
// of the same text. `column` is one of the fixed column names of the callers.
std::string BuildOrFilter(std::string_view column, std::string_view list);

// MixFilterText: the clauses of the five filter settings of MixSettings in the
// order of kMixFilters (country, genre, artist, label, year).
std::string MixFilterText();
