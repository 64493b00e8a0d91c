// The mixing thread's identity and what it sleeps on, apart from its loop
// (output.h): the output slots it fills ask whether they are called on it,
// and wake it when a channel starts or its buffer is discarded.
#pragma once

#include <condition_variable>
#include <mutex>

namespace audio_engine {

// Set by the mixing thread's loop as it starts, false on every other thread.
extern thread_local bool t_on_mixing_thread;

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
