// How the machine schedules a thread of the suite.
#pragma once

namespace os {

// MakeThisThreadBackground: the calling thread becomes background work: the
// scheduler no longer lets it take the processor from a running thread when
// it wakes, so a time-critical thread that wakes it (the audio mixing thread
// handing work over) keeps running. Its share of the processor is unchanged.
// False when the machine refuses; the thread then runs as before.
bool MakeThisThreadBackground();

}  // namespace os
