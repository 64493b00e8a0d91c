// The box that ends an editor at start-up.
#pragma once
#include <string_view>

// EndWithFatalBox: `text` in an error box titled `title`; once it is
// dismissed the process ends at once with exit code 0, releasing nothing
// (the audio engine's threads may run).
[[noreturn]] void EndWithFatalBox(std::string_view title, std::string_view text);
