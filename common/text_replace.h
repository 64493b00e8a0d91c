// Replacing every occurrence of one text by another, as the programs rewrite
// stored and shown texts.
#pragma once
#include <string>
#include <string_view>

// ReplaceAll: every occurrence of `from` in `s` by `to`, found left to right
// in the original text, so a replacement never takes part in a later match.
// `from` must not be empty.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to);
