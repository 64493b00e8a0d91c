// The status tick's count of a transition's seconds, apart from the tick
// itself so that the player's state record can hold it.
#pragma once
#include <cstdint>

// Tick state: GUI thread only.
struct TransitionTickState {
  int64_t seconds = 0;        // TransitionSeconds
  double lastSecond = 0;      // LastTickSecond
  int64_t startMillis = 0;    // TransitionTickStart
};
