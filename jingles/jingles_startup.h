// The body of the jingles editor: start-up, the event loop and the close
// sequence.
#pragma once
#include <string_view>

namespace jingles {

// How a start-up ended.
enum class StartOutcome {
  kRunning,            // the window is open and the list filled
  kJinglesPathMissing, // the jingles root is empty or not a folder; no window opened
  kSoundSystemFailed,  // the core audio library did not load or the output did not start
};

// How the start-up treats the audio engine: the program loads its core
// library and starts the output; the tests of the editor's logic may run
// without them.
enum class AudioStart { kLoad, kSkip };

inline constexpr std::string_view kFatalBoxTitle = "Orvello Jingles is terminated";
// The configuration file's relative path follows this text.
inline constexpr std::string_view kJinglesPathMissingText =
    "Jingles path not found. Please add the correct root path of your jingles to ";
inline constexpr std::string_view kSoundSystemText = "Can't initialize digital sound system.";

// StartJingles: the start-up sequence in the program folder `appFolder`
// (system form, ending with '\'): scaling defaults, the data folder and an
// empty settings file, the configuration, the window, the audio engine, the
// jingles database (created when missing), the list, the first row and the
// shown jingle. Stops at the first failure and says which; shows no box.
StartOutcome StartJingles(std::string_view appFolder, AudioStart audio);

// DispatchJinglesEvent: hands one fetched event of the window to its handler.
void DispatchJinglesEvent(int event);

// HandleJinglesEvent: one fetched event as the event loop treats it; false
// when the loop is to end (the window's close, without a question).
bool HandleJinglesEvent(int event);

// CloseJingles: the database connection, then the audio output and the core
// library (only when `audio` loaded them). Nothing is written to the settings.
void CloseJingles(AudioStart audio);

// JinglesMain: the whole program; returns the exit code (0). The fatal
// start-up boxes end the process.
int JinglesMain();

}  // namespace jingles
