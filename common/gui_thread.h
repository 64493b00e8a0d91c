// The program's GUI thread, for the contracts on what only it may do.
//
// Every program of the suite creates its GUI application, runs its start-up and
// its event loop on the process's main thread: that thread is its GUI thread,
// known without being told. The audio engine's threads (its mixing thread, its
// callbacks) and any thread a program starts itself are not.
#pragma once

// OnGuiThread: the calling thread is the program's GUI thread.
bool OnGuiThread();
