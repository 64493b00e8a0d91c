// The player's process-wide state; see player_state.h for who owns what.
#include "player/player_state.h"

#include "player/command_line.h"
#include "player/song_candidates.h"
#include "player/transition_hooks.h"

PlayerMutex EngineMutex;
PlayerStateRecord Player;

std::vector<std::string>& PlayerCommandLine = Player.settings.PlayerCommandLine;
std::string& RenderFileName = Player.settings.RenderFileName;

void ResetPlayerFlags() { Player.flags = PlayerFlagsRecord{}; }

void ResetPlayerState() {
  ResetPlayerFlags();
  ResetSongCandidates();
  // The collection and mix records are replaced under the engine lock; the flags and song
  // candidates are reset before it is taken.
  auto lock = LockEngine();
  Player.collection = PlayerCollectionRecord{};
  // The revision is read before the mix record is replaced and set one higher afterwards, so
  // across a reset it only moves forward and anything holding the old value sees a change.
  const uint64_t revision = PlaylistTable.revision;
  Player.mix = PlayerMixRecord{};
  PlaylistTable.revision = revision + 1;
}
