// Upper-casing of the texts the player shows (artist, title, label, ...).
#pragma once
#include <string>
#include <string_view>

// UpperCaseText: every character of the UTF-8 text in upper case by the
// Unicode case tables of the C.UTF-8 locale ("café" gives "CAFÉ"), whatever
// the process locale is; bytes that are not valid UTF-8 pass unchanged.
// Safe from any thread.
std::string UpperCaseText(std::string_view utf8);
