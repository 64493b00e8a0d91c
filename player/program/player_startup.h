// The body of the player program: start-up, the main loop and the closing.
#pragma once
#include <string_view>

// PlayerMain: runs the player with its program parameters argv[1..]. Checks
// the music root, the song table, the audio libraries and the audio output
// (each missing one ends the program with its error box), opens the main
// window with a first mix prepared and paused, runs the main loop and, once
// the window is closed, releases the song database and the audio engine.
// Returns the exit code, always 0.
int PlayerMain(int argc, char** argv);

// ClosePlayer: the closing once the window may close, in this order: the
// deck preparation (its work in hand finished), the song database, the current and the next deck's streams, the mixer, the
// audio output, then the core library and the mixer add-on (the encoder and
// effects add-ons go with the process). A playing mixer's callbacks may run
// until the mixer is freed. GUI thread, after the main loop has returned.
void ClosePlayer();

// ReadDbBpmBounds: DbMinBpm and DbMaxBpm from the smallest and largest bpm of
// the song database among the BPMs a song can play at (kMinSongBpm to
// kMaxSongBpm, song_check.h; text values, 1e30 and infinity do not count),
// each rounded to the nearest integer (a half to the even neighbour); 0 when
// no song has such a BPM or the query fails.
void ReadDbBpmBounds();

// ReadJingleIds: the ids of the jingles table of the existing database at the
// system path `path`, in random order, into JingleIds and JingleCount (one
// spare entry and a count of 0 when there are none). Opens it read-only on a
// connection of its own.
void ReadJingleIds(std::string_view path);
