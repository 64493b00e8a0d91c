// The groups of data/settings.txt, the preferences file the three programs
// share: the player reads and writes "Player" and "Broadcasting", the
// collection editor "Collection", the jingles editor "Jingles".
#pragma once
#include <string_view>

inline constexpr std::string_view kSettingsGroupPlayer = "Player";
inline constexpr std::string_view kSettingsGroupBroadcasting = "Broadcasting";
inline constexpr std::string_view kSettingsGroupCollection = "Collection";
inline constexpr std::string_view kSettingsGroupJingles = "Jingles";
