// The player's process-wide state; see player_state.h for who owns what.
#include "player/program/player_state.h"

PlayerStateRecord Player;

void ResetPlayerFlags() { Player.flags = PlayerFlagsRecord{}; }

void ResetPlayerState() {
  ResetPlayerFlags();
  Player.candidates.Clear();
  auto lock = LockEngine();
  Player.collection = PlayerCollectionRecord{};
  const uint64_t revision = PlaylistTable.revision;
  Player.mix = PlayerMixRecord{};
  PlaylistTable.revision = revision + 1;
}
