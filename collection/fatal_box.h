// The boxes that end the collection editor at start-up.
#pragma once
#include <string_view>

namespace collection {

inline constexpr std::string_view kFatalBoxTitle = "Orvello Collection is terminated";
// The configuration file's relative path follows this text.
inline constexpr std::string_view kMusicPathMissingText =
    "Music path not found. Please add the correct root path of your music files to ";
inline constexpr std::string_view kSoundSystemText = "Can't initialize digital sound system.";

// EndWithFatalBox: `text` in an error box titled kFatalBoxTitle; once it is
// dismissed the process ends at once with exit code 0, releasing nothing
// (the audio engine's threads may run).
[[noreturn]] void EndWithFatalBox(std::string_view text);

}  // namespace collection
