/*
 * Marks the mixing thread with a thread-local flag and keeps the one wake object it sleeps on;
 * KickMixingThread sets `kicked` under wake_mu before notifying.
 */
#include "platform/audio/mixing_thread.h"

namespace audio_engine {

namespace {

thread_local bool t_on_mixing_thread = false;

}  // namespace

void MarkMixingThread() { t_on_mixing_thread = true; }

bool OnMixingThread() { return t_on_mixing_thread; }

MixingThreadWake& TheMixingThreadWake() {
  static MixingThreadWake w;
  return w;
}

void KickMixingThread() {
  MixingThreadWake& d = TheMixingThreadWake();
  {
    std::lock_guard<std::mutex> w(d.wake_mu);
    d.kicked = true;
  }
  d.wake.notify_all();
}

}  // namespace audio_engine
