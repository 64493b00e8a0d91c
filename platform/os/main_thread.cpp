#include "platform/os/main_thread.h"

#include <unistd.h>

namespace os {

// The first thread's id is the process id.
bool OnMainThread() { return ::gettid() == ::getpid(); }

}  // namespace os
