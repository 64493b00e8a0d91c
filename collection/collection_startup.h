// The body of the collection editor: start-up, the event loop and the close
// sequence.
#pragma once
#include <string_view>

namespace collection {

// How a start-up ended.
enum class StartOutcome {
  kRunning,           // the window is open, the list filled, the timer running
  kMusicPathMissing,  // the music root is empty or not a folder; no window opened
  kSoundSystemFailed, // an audio library did not load or the output did not start
};

// How the start-up treats the audio engine: the program loads its libraries
// and starts the output; the tests of the editor's logic run without them.
enum class AudioStart { kLoad, kSkip };

// StartCollection: the start-up sequence in the program folder `appFolder`
// (system form, ending with '\'): scaling defaults, the data folder and an
// empty settings file, the configuration, the window, the audio engine, the
// song database (created, or migrated), the record list, the row of
// LastItem, the sleeve control, the shown record and the 500 ms timer. Stops
// at the first failure and says which; shows no box itself.
StartOutcome StartCollection(std::string_view appFolder, AudioStart audio);

// DispatchCollectionEvent: hands one fetched event of the window to its
// handler; 0 for a close event, else 1.
int DispatchCollectionEvent(int event);

// HandleCollectionEvent: one fetched event as the event loop treats it;
// false when the loop is to end (a close with a saved form, or confirmed).
bool HandleCollectionEvent(int event);

// CloseCollection: the close sequence: the timer, the database connection,
// LastItem into the settings (only when the list has rows), the audio output
// and the core library (only when `audio` loaded them).
void CloseCollection(AudioStart audio);

// CollectionMain: the whole program; returns the exit code (0). The fatal
// start-up boxes end the process.
int CollectionMain();

}  // namespace collection
