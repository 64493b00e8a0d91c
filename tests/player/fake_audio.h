// A stand-in for the audio engine's function entries, so the player's logic
// can be tested without libraries or a sound device. It records what the
// player asked for: streams opened and freed, sources plugged into mixers,
// attributes and positions.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeStream {
  std::string path;       // as given to BASS_StreamCreateFile
  uint32_t flags = 0;
  bool freed = false;
  bool isMixer = false;
  uint32_t mixer = 0;     // mixer this stream is plugged into, 0 when none
  uint32_t sourceFlags = 0;
  float freq = 0;
  float volume = 1;
  uint64_t position = 0;  // last position set (bytes)
  uint32_t state = 0;     // BASS_ACTIVE_*
};

struct FakeAudioState {
  std::map<uint32_t, FakeStream> streams;
  // Lengths in seconds by the path text the player passes; other files
  // open with 300 s, paths containing "missing" fail to open.
  std::map<std::string, double> lengths;
  // Own sample rates by path text; other files are at 44100 Hz.
  std::map<std::string, uint32_t> rates;
  std::vector<uint32_t> syncs;  // handles of the syncs set, in order
  uint32_t nextHandle = 100;
};

// InstallFakeAudio: points every entry the player calls at the fake and
// empties its state.
void InstallFakeAudio();
FakeAudioState& FakeAudio();
// LiveStreams: handles opened as file streams and not freed.
std::vector<uint32_t> LiveFakeStreams();
