// Which thread of the process runs the caller.
#pragma once

namespace os {

// OnMainThread: the calling thread is the process's first thread, the one that
// runs main(). Every other thread (the audio engine's, one a program starts)
// answers false.
bool OnMainThread();

}  // namespace os
