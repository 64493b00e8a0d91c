// The mixing thread's identity and what it sleeps on, apart from its loop
// (output.h): the output slots it fills ask whether they are called on it,
// and wake it when a channel starts or its buffer is discarded.
#pragma once

#include <condition_variable>
#include <mutex>

namespace audio_engine {

// MarkMixingThread: called by the mixing thread's loop as it starts; from
// then on OnMixingThread is true on that thread and false on every other.
void MarkMixingThread();

// OnMixingThread: the calling thread is the engine's mixing thread.
bool OnMixingThread();

// What the mixing thread waits on between updates.
struct MixingThreadWake {
  std::mutex wake_mu;
  std::condition_variable wake;
  bool quit = false;    // wake_mu
  bool kicked = false;  // wake_mu
};

MixingThreadWake& TheMixingThreadWake();

// Wake the mixing thread at once (a channel started, the period changed).
void KickMixingThread();

}  // namespace audio_engine
