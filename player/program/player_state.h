// The player's process-wide state and the one engine lock that guards it.
//
// Threads: the GUI thread, the audio engine's mixing thread (position callbacks
// of the transition engine, the song end) and the render thread all use this
// state.
//
// EngineMutex guards everything in the "guarded" block below: the two decks and
// their indexes, the playlist working table (playlist_table.h) and playlist
// values, the id list, the mixer and encoder handles and the transition state.
// Rules:
//  - The GUI thread holds it only to copy or change that state, never across a
//    database query, a file access or any audio engine call.
//  - Position callbacks run on the mixing thread (inside the engine's mixing
//    round) and take EngineMutex for their whole run, calling the audio engine
//    from inside it. So that no lock cycle can form with whatever the engine
//    holds around its callbacks, no other thread calls the audio engine while
//    it holds EngineMutex.
//  - It is recursive so that a callback holding it can call the loaders
//    (SelectNextSong, LoadSongRecord), which take it for their own short steps.
// The ten one-byte flags are atomics and need no lock. Values marked "start-up
// only" are written before any second thread exists and only read afterwards.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "player/songs/playlist_table.h"
#include "player/songs/song_record.h"

extern std::recursive_mutex EngineMutex;

// LockEngine: holds EngineMutex for the life of the returned lock.
inline std::unique_lock<std::recursive_mutex> LockEngine() {
  return std::unique_lock<std::recursive_mutex>(EngineMutex);
}

// ---- The one-byte flags (0 or 1), shared without a lock. ----
extern std::atomic<uint8_t> MixingFlag;           // a transition is under way
extern std::atomic<uint8_t> RegenerateFlag;       // rebuild the playlist from its reserved row
extern std::atomic<uint8_t> BusyFlag;             // a callback runs or the mix is paused
extern std::atomic<uint8_t> RegeneratedFlag;      // row 0 is no longer the mix's opening song
extern std::atomic<uint8_t> SuppressJumpLogFlag;  // the next playlist jump is not logged
extern std::atomic<uint8_t> JinglesOnFlag;        // jingles are laid over song ends
extern std::atomic<uint8_t> RenderFlag;           // a render is requested or running
extern std::atomic<uint8_t> TrackbarUpdateFlag;   // the status tick moves the position slider
extern std::atomic<uint8_t> NewSongFlag;          // the status tick must refresh for a new song
extern std::atomic<uint8_t> FirstPassFlag;        // the main loop has not shown the window yet

// ResetPlayerFlags: every flag to its start-up value (NewSongFlag 1, the
// others 0; FirstPassFlag is set later, just before the first mix).
void ResetPlayerFlags();

// ---- Start-up only. ----
extern std::string BroadcastCommand;  // '"' + program folder + "lame\" -r -s 44100 -V 0 -"
extern std::vector<int64_t> JingleIds;  // JingleCount ids, or one spare entry when 0
extern int64_t JingleCount;
extern int64_t DbMinBpm;  // smallest and largest bpm of the collection, rounded
extern int64_t DbMaxBpm;

// ---- Guarded by EngineMutex. ----
inline constexpr int kDeckCount = 2;
extern std::array<SongRecord, kDeckCount> Decks;
extern int CurrentDeck;  // deck of the playing song; 0 at start-up
extern int NextDeck;     // the other deck; 1 at start-up

inline constexpr int kPlaylistIdSlots = 1000;
// PlaylistIds: the song id of each row by row number; never cleared, so
// entries beyond the last row may hold ids of an earlier, longer playlist.
extern std::array<int64_t, kPlaylistIdSlots> PlaylistIds;
extern PlaylistWorkingTable PlaylistTable;
extern int64_t PlaylistRowCount;  // rows of the playlist, equal to PlaylistTable.rows.size()
extern int64_t PlaylistPos;       // row of the playing song
// NextDeckRow: the row whose song the next deck holds: PlaylistPos + 1,
// unless songs that cannot play were passed over; the song end moves
// PlaylistPos there.
extern int64_t NextDeckRow;
extern int64_t NextRowStart;      // start second of the next row to append
extern double LastAddedBpm;       // bpm of the song last appended
extern double MixBpm;             // the BPM at which the mix plays
extern int64_t CurrentRate;       // Hz last given to the incoming song
extern std::string IdList;        // comma-separated ids of an ID-list mix; empty in random mode
extern int64_t IdListIndex;       // 1-based field of IdList to load next

extern uint32_t MixerHandle;      // the mixer stream of the mix; 0 until the first mix with a song
extern uint32_t EncoderHandle;    // the broadcast encoder; 0 when none
extern int32_t CastConnected;

// Transition state, written by the position callbacks.
inline constexpr int kSyncSlotCount = 19;
extern std::array<uint64_t, kSyncSlotCount> SyncSlots;
extern int64_t BeatStep;
extern int64_t IntroLoopCount;
extern int64_t BreakLoopCount;
extern uint32_t JingleStream;
extern std::string CurrentJingleId;
extern double TransitionEndTime;

// ResetPlayerState: the start-up values of everything above (two empty decks,
// CurrentDeck 0, NextDeck 1, CurrentRate kAudioPlaybackRate, empty playlist
// and id lists, no handles, JingleCount 0 with one spare entry, flags as ResetPlayerFlags)
// and no candidate table (song_candidates.h). Used by the start-up and by tests; takes EngineMutex.
void ResetPlayerState();
