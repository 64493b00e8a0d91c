// The format filters of a mix (countries, genres, artists, labels, years) as
// SQL clauses on the music table.
#pragma once
#include <string>
#include <string_view>

// BuildOrFilter: one comma-separated filter setting as " AND (column='a' OR
// column='b')", or "" for an empty list. Commas at both ends are dropped, one
// blank after or before each comma is removed, single quotes are doubled and
// the whole clause passes EscapeSqlText, so a value matches the stored form
// of the same text. `column` is one of the fixed column names of the callers.
std::string BuildOrFilter(std::string_view column, std::string_view list);

// MixFilterText: the clauses of the five filter settings of MixSettings in the
// order country, genre, artist, label, year.
std::string MixFilterText();
