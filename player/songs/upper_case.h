// Upper-casing of the texts the player shows (artist, title, label, ...) and
// lower-casing of the texts its track lists write.
#pragma once
#include <string>
#include <string_view>

// UpperCaseText: every character of the UTF-8 text in upper case by the
// Unicode case tables of the C.UTF-8 locale ("café" gives "CAFÉ"), whatever
// the process locale is; bytes that are not valid UTF-8 pass unchanged.
// Safe from any thread.
std::string UpperCaseText(std::string_view utf8);

// LowerCaseText: the same with the lower-case tables ("CAFÉ" gives "café").
// Safe from any thread.
std::string LowerCaseText(std::string_view utf8);
