// Thread scheduling through the POSIX thread calls.
#include "platform/os/thread_priority.h"

#include <pthread.h>
#include <sched.h>

namespace os {

bool MakeThisThreadBackground() {
#ifdef SCHED_BATCH
  // The batch policy is meant for this: no wake-up preemption, same share.
  sched_param param{};
  param.sched_priority = 0;
  return pthread_setschedparam(pthread_self(), SCHED_BATCH, &param) == 0;
#else
  return false;
#endif
}

}  // namespace os
