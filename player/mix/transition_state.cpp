// Transition state of this engine beyond the shared values.
#include "player/mix/transition_state.h"

#include "player/program/player_state.h"

// Each name refers to a field of Player.transition, so the assignment of a whole record in
// ResetTransitionState zeroes all five.
uint32_t& PrerolledStream = Player.transition.PrerolledStream;
uint32_t& PluggedJingle = Player.transition.PluggedJingle;
uint32_t& PlayedOnStream = Player.transition.PlayedOnStream;
uint32_t& MixedOutStream = Player.transition.MixedOutStream;
uint32_t& SkipArmedStream = Player.transition.SkipArmedStream;

void ResetTransitionState() {
  auto lock = LockEngine();
  Player.transition = PlayerTransitionRecord{};
}
