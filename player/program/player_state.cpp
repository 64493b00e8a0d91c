// Definitions of the player's process-wide state; see player_state.h for what
// EngineMutex guards and the lock order.
#include "player/program/player_state.h"

#include "platform/audio/audio_api.h"
#include "player/songs/song_candidates.h"

std::recursive_mutex EngineMutex;

std::atomic<uint8_t> MixingFlag{0};
std::atomic<uint8_t> RegenerateFlag{0};
std::atomic<uint8_t> BusyFlag{0};
std::atomic<uint8_t> RegeneratedFlag{0};
std::atomic<uint8_t> SuppressJumpLogFlag{0};
std::atomic<uint8_t> JinglesOnFlag{0};
std::atomic<uint8_t> RenderFlag{0};
std::atomic<uint8_t> TrackbarUpdateFlag{0};
std::atomic<uint8_t> NewSongFlag{1};
std::atomic<uint8_t> FirstPassFlag{0};

std::string BroadcastCommand;
std::vector<int64_t> JingleIds(1, 0);
int64_t JingleCount = 0;
int64_t DbMinBpm = 0;
int64_t DbMaxBpm = 0;

std::array<SongRecord, kDeckCount> Decks;
int CurrentDeck = 0;
int NextDeck = 1;
std::array<int64_t, kPlaylistIdSlots> PlaylistIds{};
PlaylistWorkingTable PlaylistTable;
int64_t PlaylistRowCount = 0;
int64_t PlaylistPos = 0;
int64_t NextDeckRow = 1;
int64_t NextRowStart = 0;
double LastAddedBpm = 0;
double MixBpm = 0;
int64_t CurrentRate = kAudioPlaybackRate;
std::string IdList;
int64_t IdListIndex = 2;
uint32_t MixerHandle = 0;
uint32_t EncoderHandle = 0;
int32_t CastConnected = 0;

std::array<uint64_t, kSyncSlotCount> SyncSlots{};
int64_t BeatStep = 0;
int64_t IntroLoopCount = 0;
int64_t BreakLoopCount = 0;
uint32_t JingleStream = 0;
std::string CurrentJingleId;
double TransitionEndTime = 0;

void ResetPlayerFlags() {
  MixingFlag = 0;
  RegenerateFlag = 0;
  BusyFlag = 0;
  RegeneratedFlag = 0;
  SuppressJumpLogFlag = 0;
  JinglesOnFlag = 0;
  RenderFlag = 0;
  TrackbarUpdateFlag = 0;
  NewSongFlag = 1;
  FirstPassFlag = 0;
}

void ResetPlayerState() {
  ResetPlayerFlags();
  ResetSongCandidates();
  auto lock = LockEngine();
  JingleIds.assign(1, 0);
  JingleCount = 0;
  DbMinBpm = 0;
  DbMaxBpm = 0;
  Decks = {};
  CurrentDeck = 0;
  NextDeck = 1;
  PlaylistIds.fill(0);
  PlaylistTable.rows.clear();
  PlaylistTable.selected = -1;
  ++PlaylistTable.revision;
  PlaylistRowCount = 0;
  PlaylistPos = 0;
  NextDeckRow = 1;
  NextRowStart = 0;
  LastAddedBpm = 0;
  MixBpm = 0;
  CurrentRate = kAudioPlaybackRate;
  IdList.clear();
  IdListIndex = 2;
  MixerHandle = 0;
  EncoderHandle = 0;
  CastConnected = 0;
  SyncSlots.fill(0);
  BeatStep = 0;
  IntroLoopCount = 0;
  BreakLoopCount = 0;
  JingleStream = 0;
  CurrentJingleId.clear();
  TransitionEndTime = 0;
}
