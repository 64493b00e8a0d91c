// The page cache of a connection to the song database. The player's picks and
// the collection editor's list read rows all over the table; a cache that
// holds a large collection whole keeps them from re-reading the file.
#pragma once
#include <string_view>

inline constexpr std::string_view kSongPageCachePragma = "PRAGMA cache_size=-131072";  // 128 MiB
