// The maker line every Orvello window shows at its foot.
#pragma once
#include <string_view>

// kMakerLine: the copyright line of the three programs, UTF-8.
inline constexpr std::string_view kMakerLine = "\xC2\xA9 2026 the Orvello developers";
