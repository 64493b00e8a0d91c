// The bounds every program keeps on what a stored song row may hold: the
// player plays it, the collection editor lists and shows it, and neither may
// freeze on a row that another program wrote out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Beats in one section's beat list: the 32-beat grid of a section.
inline constexpr int kMaxStoredBeats = 32;
// Texts longer than this (in bytes, cut at a character boundary) are cut: no
// display row or title needs more, and a megabyte of title must not reach a
// list or a window label.
inline constexpr size_t kMaxSongTextBytes = 512;

// CutSongText: `text` cut to kMaxSongTextBytes bytes, never inside a UTF-8
// character.
std::string CutSongText(std::string_view text);

// StoredBeatCount: the number of beat times in a stored beat list: non-empty
// fields between line feeds, carriage returns and the "\n" and "\r" sequences.
int64_t StoredBeatCount(std::string_view list);
