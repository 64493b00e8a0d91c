// The player on the real audio engine (dummy output) over a generated
// collection, started in process the way the live, render and endless mix
// tests start it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/gui/gui.h"
#include "platform/os/clock.h"
#include "player/program/player_state.h"
#include "player/windows/main_window.h"
#include "player/windows/playlist_lists.h"
#include "tools/demo_collection/demo_collection.h"

// AudioLibraryFolder: the program folder's audio engine folder in the system
// form, with its closing backslash.
std::string AudioLibraryFolder();

// AudioEngineBuilt: every library of the audio engine is in that folder.
bool AudioEngineBuilt();

// LiveTestFolder: ORVELLO_TEST_TMP/player/<prefix>.<pid>, removed with
// everything in it.
std::filesystem::path LiveTestFolder(const std::string& prefix);

// ResetPlayerFor: the player's state, path configuration and command line as
// at a fresh start, the roots those of `collection`, the mix settings those
// of start-up (the caller then changes what its test needs).
void ResetPlayerFor(const demo::DemoCollection& collection);

// LoadAudioEngine: the engine's four libraries loaded from
// AudioLibraryFolder(), once a process; a failure is fatal (call it within
// ASSERT_NO_FATAL_FAILURE).
void LoadAudioEngine();

// OpenMainWindowWithNewMix: the main window at scale 1 (gadget heights at
// 0.9) with a new mix made and its lists shown.
void OpenMainWindowWithNewMix();

// LiveDeck: a copy of the current (or the next) deck, taken under the engine
// lock while the mixing thread may change it.
inline SongRecord LiveDeck(bool current) {
  auto lock = LockEngine();
  return Decks[static_cast<size_t>(current ? CurrentDeck : NextDeck)];
}

// LiveMixer: MixerHandle, read under the engine lock.
inline uint32_t LiveMixer() {
  auto lock = LockEngine();
  return MixerHandle;
}

// LivePos: PlaylistPos, read under the engine lock.
inline int64_t LivePos() {
  auto lock = LockEngine();
  return PlaylistPos;
}

// kPatienceMs: how long a test waits for the mixing thread or the
// preparation to get somewhere: far more than they take on a loaded machine
// under a sanitizer. A wait ends as soon as its condition holds.
inline constexpr int64_t kPatienceMs = 60000;

// KeepGuiBusy: runs the GUI thread's share (events, the playlist lists) every
// 10 ms for at most `ms` milliseconds, until `done()` holds; whether it held.
template <typename Done>
bool KeepGuiBusy(int64_t ms, Done done) {
  const int64_t until = os::SteadyMillis() + ms;
  while (os::SteadyMillis() < until) {
    while (gui::PollEvent() != gui::kEventNone) {
    }
    RefreshPlaylistLists();
    if (done()) return true;
    os::SleepMillis(10);
  }
  return done();
}

// ToMixPoint: moves the current song close to its mix point and keeps the
// GUI thread's share running until its mix point has run (fatal failure
// otherwise; call it within ASSERT_NO_FATAL_FAILURE).
void ToMixPoint();

// ToSongEnd: moves the current song close to its end (again while a break
// loop sends it back) until the next row's song has taken over and the
// transition is over (fatal failure otherwise).
void ToSongEnd();
