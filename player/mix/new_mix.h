// Starting a new mix: throws the loaded mix away and prepares the next one
// from MixSettings and the program parameters, ready for "Play".
#pragma once
#include <string>

// StartNewMix: stops and empties the previous mix, chooses the first song (ID
// list, test list or a random song under the first-song BPM and the filters),
// builds the playlist, creates a new stopped mixer holding the first song at
// position 0 with row 0 selected, and sets NewSongFlag. When no first song is
// found the lists stay empty and no mixer is made. In ID-list mode a first id
// that does not load ends the program with the "ID does not exists" box.
// GUI thread.
void StartNewMix();

// FirstSongQuery / FirstSongQueryWithoutFilters: the random first-song
// queries for the current MixSettings (exposed so the texts can be checked).
std::string FirstSongQuery();
std::string FirstSongQueryWithoutFilters();

// StartBroadcastForNewMix: starts the broadcast encoder on the new mixer and
// connects it to the streaming server on the broadcast worker, and returns at
// once; called by StartNewMix when broadcasting is on and no program
// parameter was given. When the attempt ends, the GUI thread (as it fetches
// events) shows the "Encoding error" box for a failed encoder start or the
// "Broadcasting error" box for a failed connection, whose encoder is then
// already stopped; either switches broadcasting off in MixSettings and in
// the settings file, and the mix stays prepared. GUI thread.
void StartBroadcastForNewMix();
