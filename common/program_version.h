// The suite's version, one for its three programs: each shows it in its main
// window's title after the program's name and " v".
#pragma once
#include <string_view>

inline constexpr std::string_view VersionText = "1.48";
