// The player on the real audio engine (dummy output) over a generated
// collection, started in process the way the live, render and endless mix
// tests start it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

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
