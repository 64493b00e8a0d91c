// The player's process-wide state: one record, PlayerStateRecord, and its one
// instance, Player, which also holds the engine lock that guards most of it.
// The player keeps no other writable state (tests/structure/ checks the built
// library for any).
//
// Threads: the GUI thread, the audio engine's mixing thread (position callbacks
// of the transition engine, the song end) and the render thread all use this
// state. Each sub-record below says which thread or lock owns it; each
// member's start-up value is the one written at its declaration, and the
// reset routines put a sub-record back by assigning a fresh one.
//
// EngineMutex guards Player.mix and Player.transition: the two decks and their
// indexes, the playlist working table (playlist_table.h) and playlist values,
// the id list, the mixer and encoder handles and the transition state.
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
//  - It knows its holder: what needs it asserts EngineLockHeld(), what must
//    not wait under it asserts !EngineLockHeld().
//
// Parts whose work lies in one file (the mix settings, the song connection,
// the candidate table, the unplayable songs, the render, the status tick's
// display, the windows, the play log, the workers, the prepared jingle, the
// deck preparation) have their type in a small header beside that file and
// are reached only by it, the owner named at the member. The parts with a
// thread of their own come last, so that at exit the record stops those
// threads before the parts they use are gone.
#pragma once
#include <array>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio_api.h"
#include "platform/os/held_mutex.h"
#include "player/mix/deck_preparation_state.h"
#include "player/mix/song_end_host.h"
#include "player/mix/transition_jingle_state.h"
#include "player/on_air/broadcast_restart_worker.h"
#include "player/on_air/play_log_state.h"
#include "player/on_air/song_update_worker.h"
#include "player/on_air/transition_tick.h"
#include "player/settings/mix_settings_record.h"
#include "player/songs/candidate_table.h"
#include "player/songs/playlist_working_table.h"
#include "player/songs/song_connection.h"
#include "player/songs/song_record.h"
#include "player/windows/window_state.h"

using PlayerMutex = os::HeldMutex<std::recursive_mutex>;

// PlayerFlag: a one-byte flag (0 or 1) shared without a lock. Copying one
// copies its value, so that a whole set can be put back by assignment.
struct PlayerFlag : std::atomic<uint8_t> {
  using std::atomic<uint8_t>::atomic;
  using std::atomic<uint8_t>::operator=;
  PlayerFlag(const PlayerFlag& other) : std::atomic<uint8_t>(other.load()) {}
  PlayerFlag& operator=(const PlayerFlag& other) {
    store(other.load());
    return *this;
  }
};

// Any thread, no lock.
struct PlayerFlagsRecord {
  PlayerFlag MixingFlag{0};           // a transition is under way
  PlayerFlag RegenerateFlag{0};       // rebuild the playlist from its reserved row
  PlayerFlag BusyFlag{0};             // a callback runs or the mix is paused
  PlayerFlag RegeneratedFlag{0};      // row 0 is no longer the mix's opening song
  PlayerFlag SuppressJumpLogFlag{0};  // the next playlist jump is not logged
  PlayerFlag JinglesOnFlag{0};        // jingles are laid over song ends
  PlayerFlag RenderFlag{0};           // a render is requested or running
  PlayerFlag TrackbarUpdateFlag{0};   // the status tick moves the position slider
  PlayerFlag NewSongFlag{1};          // the status tick must refresh for a new song
  PlayerFlag FirstPassFlag{0};        // the main loop has not shown the window yet; set just before the first mix
  PlayerFlag ClosingFlag{0};          // the player closes: no database waits for another program's lock
};

// Written by the start-up before any second thread exists, read-only afterwards.
struct PlayerCollectionRecord {
  std::vector<int64_t> JingleIds = std::vector<int64_t>(1, 0);  // JingleCount ids, or one spare entry when 0
  int64_t JingleCount = 0;
  int64_t DbMinBpm = 0;  // smallest and largest bpm of the collection, rounded
  int64_t DbMaxBpm = 0;
};

inline constexpr int kDeckCount = 2;
inline constexpr int kPlaylistIdSlots = 1000;
inline constexpr int kSyncSlotCount = 19;

// Guarded by EngineMutex.
struct PlayerMixRecord {
  std::array<SongRecord, kDeckCount> Decks{};
  int CurrentDeck = 0;  // deck of the playing song
  int NextDeck = 1;     // the other deck
  // PlaylistIds: the song id of each row by row number; never cleared, so
  // entries beyond the last row may hold ids of an earlier, longer playlist.
  std::array<int64_t, kPlaylistIdSlots> PlaylistIds{};
  PlaylistWorkingTable PlaylistTable;
  int64_t PlaylistRowCount = 0;  // rows of the playlist, equal to PlaylistTable.rows.size()
  int64_t PlaylistPos = 0;       // row of the playing song
  // NextDeckRow: the row whose song the next deck holds: PlaylistPos + 1,
  // unless songs that cannot play were passed over; the song end moves
  // PlaylistPos there.
  int64_t NextDeckRow = 1;
  int64_t NextRowStart = 0;      // start second of the next row to append
  double LastAddedBpm = 0;       // bpm of the song last appended
  double MixBpm = 0;             // the BPM at which the mix plays
  int64_t CurrentRate = kAudioPlaybackRate;  // Hz last given to the incoming song
  std::string IdList;            // comma-separated ids of an ID-list mix; empty in random mode
  int64_t IdListIndex = 2;       // 1-based field of IdList to load next

  uint32_t MixerHandle = 0;      // the mixer stream of the mix; 0 until the first mix with a song
  uint32_t EncoderHandle = 0;    // the broadcast encoder; 0 when none
  int32_t CastConnected = 0;

  // Transition state, written by the position callbacks.
  std::array<uint64_t, kSyncSlotCount> SyncSlots{};
  int64_t BeatStep = 0;
  int64_t IntroLoopCount = 0;
  int64_t BreakLoopCount = 0;
  uint32_t JingleStream = 0;
  std::string CurrentJingleId;
  double TransitionEndTime = 0;
};

// Guarded by EngineMutex; which streams the transition engine itself has
// plugged into the mixer, the one a song end left playing, the one whose mix
// point has run and the one whose skip is armed (transition_state.h).
struct PlayerTransitionRecord {
  uint32_t PrerolledStream = 0;
  uint32_t PluggedJingle = 0;
  uint32_t PlayedOnStream = 0;
  uint32_t MixedOutStream = 0;
  uint32_t SkipArmedStream = 0;
};

// Written on the GUI thread only: the first two once at start-up, before any
// second thread exists. (The mix settings, MixSettings, keep their own record
// and rules in mix_settings.h.)
struct PlayerSettingsRecord {
  std::vector<std::string> PlayerCommandLine;
  std::string BroadcastCommand;  // '"' + program folder + "lame\" -r -s 44100 -V 0 -"
  std::string RenderFileName;    // the file of the render in progress; "" otherwise
};

// Owner: skipped_songs.cpp, behind its own lock; any thread. The songs the
// picks of the current mix found unplayable.
struct PlayerUnplayableRecord {
  std::mutex lock;
  std::set<int64_t> ids;
};

// Owner: render_mix.cpp. Encoder is set by StartRender and taken by
// FinishRender on the GUI thread; the render thread reads it in between to see
// that the encoder is still alive. AsideMixer, the paused playback mixer freed
// after the render, is the GUI thread's. Progress (percent; -1 when no render
// runs) is written by the render thread and read by any.
struct PlayerRenderRecord {
  std::atomic<HENCODE> Encoder{0};
  uint32_t AsideMixer = 0;
  std::atomic<int> Progress{-1};
};

// Owner: song_candidates.cpp, under `lock`; any thread that picks a song.
struct PlayerCandidatesRecord {
  std::mutex lock;
  CandidateTable table;
  // Clear: no table; random picks run the selection query until a mix starts one.
  void Clear() {
    std::lock_guard<std::mutex> held(lock);
    table = CandidateTable{};
  }
};

struct PlayerStateRecord {
  // The engine lock. First, so that it is the last part ended at exit.
  PlayerMutex engineLock;
  PlayerFlagsRecord flags;
  PlayerCollectionRecord collection;
  PlayerMixRecord mix;
  PlayerTransitionRecord transition;
  PlayerSettingsRecord settings;
  PlayerUnplayableRecord unplayable;
  PlayerRenderRecord render;
  PlayerCandidatesRecord candidates;
  TransitionTickState statusTick;  // owner: status_tick.cpp; GUI thread only
  // The mix settings; owner: mix_settings.h, whose rules they follow.
  MixSettingsRecord mixSettings = MixSettingsAtStartup();
  // The song database connection; owner: song_database.cpp, under its lock;
  // the GUI, deck preparation and render threads.
  SongConnectionRecord songDb;
  PlayerWindowsRecord windows;  // owner: the window files; GUI thread only
  // Owner: play_log.cpp; any player thread, under its own lock, taken after
  // EngineMutex when both are held (play_log_state.h).
  PlayLogRecord playLog;
  // Owner: song_update.cpp; any thread. Made once, here; the worker's
  // detached thread holds a share of its own, so a request still waiting for
  // a server at exit outlives this record (song_update_worker.h).
  const std::shared_ptr<SongUpdateWorker> songUpdate = std::make_shared<SongUpdateWorker>();
  // Owner: broadcast_restart.cpp; GUI thread, its thread publishing into
  // `mix` under EngineMutex (broadcast_restart_worker.h). Declared after the
  // parts its thread uses, so that its end, which stops that thread, comes
  // first.
  BroadcastRestartWorker broadcastRestart;
  // Owner: transition_jingle.cpp; each member's lock or thread is named at it.
  TransitionJingleState jingle;
  // Read by the song end (song_end.cpp) on the mixing thread; filled in by
  // `preparation` as the record is built, before any second thread exists.
  SongEndHost songEndHost;
  // Owner: deck_preparation.cpp, under its own lock `m`. Its thread runs the
  // preparations, which use every part above (EngineMutex among them), so it
  // comes last: members are destroyed in reverse order, and its destruction
  // stops and joins that thread before any of them goes.
  DeckPreparationState preparation{songEndHost};
};

extern PlayerStateRecord Player;

inline PlayerMutex& EngineMutex = Player.engineLock;
// LockEngine: holds EngineMutex for the life of the returned lock.
inline std::unique_lock<PlayerMutex> LockEngine() { return std::unique_lock<PlayerMutex>(EngineMutex); }
// EngineLockHeld: whether the calling thread holds EngineMutex.
inline bool EngineLockHeld() { return EngineMutex.HeldByThisThread(); }
inline MixSettingsRecord& MixSettings = Player.mixSettings;

// The members under the names the player's routines use.
inline std::atomic<uint8_t>& MixingFlag = Player.flags.MixingFlag;
inline std::atomic<uint8_t>& RegenerateFlag = Player.flags.RegenerateFlag;
inline std::atomic<uint8_t>& BusyFlag = Player.flags.BusyFlag;
inline std::atomic<uint8_t>& RegeneratedFlag = Player.flags.RegeneratedFlag;
inline std::atomic<uint8_t>& SuppressJumpLogFlag = Player.flags.SuppressJumpLogFlag;
inline std::atomic<uint8_t>& JinglesOnFlag = Player.flags.JinglesOnFlag;
inline std::atomic<uint8_t>& RenderFlag = Player.flags.RenderFlag;
inline std::atomic<uint8_t>& TrackbarUpdateFlag = Player.flags.TrackbarUpdateFlag;
inline std::atomic<uint8_t>& NewSongFlag = Player.flags.NewSongFlag;
inline std::atomic<uint8_t>& FirstPassFlag = Player.flags.FirstPassFlag;
inline std::atomic<uint8_t>& ClosingFlag = Player.flags.ClosingFlag;

inline std::string& BroadcastCommand = Player.settings.BroadcastCommand;
// RenderFileName: the file of the render in progress; "" otherwise. GUI thread.
inline std::string& RenderFileName = Player.settings.RenderFileName;
inline std::vector<int64_t>& JingleIds = Player.collection.JingleIds;
inline int64_t& JingleCount = Player.collection.JingleCount;
inline int64_t& DbMinBpm = Player.collection.DbMinBpm;
inline int64_t& DbMaxBpm = Player.collection.DbMaxBpm;

inline std::array<SongRecord, kDeckCount>& Decks = Player.mix.Decks;
inline int& CurrentDeck = Player.mix.CurrentDeck;
inline int& NextDeck = Player.mix.NextDeck;
inline std::array<int64_t, kPlaylistIdSlots>& PlaylistIds = Player.mix.PlaylistIds;
inline PlaylistWorkingTable& PlaylistTable = Player.mix.PlaylistTable;
inline int64_t& PlaylistRowCount = Player.mix.PlaylistRowCount;
inline int64_t& PlaylistPos = Player.mix.PlaylistPos;
inline int64_t& NextDeckRow = Player.mix.NextDeckRow;
inline int64_t& NextRowStart = Player.mix.NextRowStart;
inline double& LastAddedBpm = Player.mix.LastAddedBpm;
inline double& MixBpm = Player.mix.MixBpm;
inline int64_t& CurrentRate = Player.mix.CurrentRate;
inline std::string& IdList = Player.mix.IdList;
inline int64_t& IdListIndex = Player.mix.IdListIndex;
inline uint32_t& MixerHandle = Player.mix.MixerHandle;
inline uint32_t& EncoderHandle = Player.mix.EncoderHandle;
inline int32_t& CastConnected = Player.mix.CastConnected;

inline std::array<uint64_t, kSyncSlotCount>& SyncSlots = Player.mix.SyncSlots;
inline int64_t& BeatStep = Player.mix.BeatStep;
inline int64_t& IntroLoopCount = Player.mix.IntroLoopCount;
inline int64_t& BreakLoopCount = Player.mix.BreakLoopCount;
inline uint32_t& JingleStream = Player.mix.JingleStream;
inline std::string& CurrentJingleId = Player.mix.CurrentJingleId;
inline double& TransitionEndTime = Player.mix.TransitionEndTime;

inline TransitionTickState& TransitionTick = Player.statusTick;

// The deck records, EngineMutex held (asserted): the playing song's, the
// incoming song's (the next deck) and either by its index.
inline SongRecord& DeckRecord(int deck) {
  assert(EngineLockHeld() && deck >= 0 && deck < kDeckCount);
  return Decks[static_cast<size_t>(deck)];
}
inline SongRecord& CurrentDeckRecord() { return DeckRecord(CurrentDeck); }
inline SongRecord& IncomingDeckRecord() { return DeckRecord(NextDeck); }

// ResetPlayerFlags: every flag to its start-up value.
void ResetPlayerFlags();

// ResetPlayerState: the flags, the collection values and the mix to their
// start-up values (the playlist table's revision still grows, so views
// redraw), and no candidate table (song_candidates.h). The transition record
// (ResetTransitionState) and the settings stay. Used by the start-up and by
// tests; takes EngineMutex.
void ResetPlayerState();
