// The boxes that end the player at start-up (and when a mix's first id does
// not load).
#pragma once
#include <string_view>

inline constexpr std::string_view kFatalBoxTitle = "Orvello Player is terminated";
inline constexpr std::string_view kMusicPathMissingText =
    "Music path not found. Please add the correct root path of your music files To Data\\config.txt";
inline constexpr std::string_view kDatabaseEmptyText =
    "Database is empty. Add some songs first With the OrvelloCollection application.";
inline constexpr std::string_view kDatabaseUnreadableText =
    "Database can't be read. It may be damaged, or locked by another program.";
inline constexpr std::string_view kSoundSystemText = "Can't initialize digital sound system.";
inline constexpr std::string_view kIdNotFoundText = "ID does not exists in database. Modify or remove settings.txt";

// EndWithFatalBox: shows `text` in an error box titled kFatalBoxTitle with an
// OK button and, once it is dismissed, ends the process at once with exit
// code 0; nothing is closed explicitly (the audio engine's threads may run).
[[noreturn]] void EndWithFatalBox(std::string_view text);
