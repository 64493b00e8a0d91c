// Transition state of this engine beyond the shared values.
#include "player/mix/transition_state.h"

#include "player/program/player_state.h"

uint32_t PrerolledStream = 0;
uint32_t PluggedJingle = 0;
uint32_t PlayedOnStream = 0;

void ResetTransitionState() {
  auto lock = LockEngine();
  PrerolledStream = 0;
  PluggedJingle = 0;
  PlayedOnStream = 0;
}
