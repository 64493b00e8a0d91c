// The outcome of a broadcast start, which the broadcast worker keeps for the
// GUI thread (broadcast_restart.h).
#pragma once

// How an attempt for a new mix ended.
enum class BroadcastOutcome {
  kOnAir,          // encoder started and connected
  kEncoderFailed,  // LAME could not be started
  kConnectFailed,  // the server refused or could not be reached; the encoder is stopped
};
