// The transition jingle's own state: the jingle made ready for the next mix
// point, the count of mix points that found none, and the replaceable row
// lookup. Only transition_jingle.cpp reads or writes it; the types stand
// apart so that the player's state record can hold it.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/audio/audio_api.h"
#include "player/mix/jingle_row.h"

// A jingle made ready for its mix point. `found` says the row had a file
// name; `stream` is 0 when the file did not open; `bytes` is QWORD(-1) when
// its length or continue point is unknown.
struct PreparedJingle {
  std::string id;
  bool found = false;
  uint32_t stream = 0;
  QWORD bytes = QWORD(-1);
};

struct TransitionJingleState {
  // The one prepared jingle; guarded by EngineMutex. Empty `id` means none is
  // prepared. A stream held here is never plugged, so whoever takes it out
  // frees it with BASS_StreamFree.
  PreparedJingle prepared;
  // How often a playing mixer's mix point found none for its id; any thread.
  std::atomic<uint64_t> latePreparations{0};
  // The replaceable lookup; guarded by its own mutex so a test's reader can
  // be set while no preparation runs, and read from any thread.
  std::mutex readerLock;
  JingleRowReader reader;
};
