// The quiet broadcast restart: a new encoder and server connection made on a
// worker thread, so a server that never answers (the connect waits up to its
// time-out) never freezes the window. Used where the mix goes on without the
// user asking: a dropped stream at a new song, the mixer rebuilt after a
// render. The new mix's own start stays on the GUI thread with its boxes.
#pragma once
#include <cstdint>
#include <string>

// StartBroadcastQuietly: queues a new encoder on `mixer` and its connection,
// with the command line and the broadcasting fields as they are now; returns
// at once. The result goes to EncoderHandle and CastConnected under the
// engine lock, and only while `mixer` is still MixerHandle and nothing
// abandoned the attempt; otherwise the encoder it made is stopped. A failure
// shows nothing, leaves no encoder (EncoderHandle 0) and the setting on, so
// a later song's status tick tries again. An attempt still queued or in
// flight is abandoned for this one, which runs after it: one attempt is in
// flight at a time. GUI thread.
void StartBroadcastQuietly(uint32_t mixer);

// BroadcastRestartPending: true while an attempt is queued or in flight.
bool BroadcastRestartPending();

// AbandonBroadcastRestart: the attempt queued or in flight publishes
// nothing and stops what it made. Called before the mixer it works on is
// stopped or freed (a new mix). Never blocks. GUI thread.
void AbandonBroadcastRestart();

// StopBroadcastRestarts: abandons any attempt and waits for the worker to
// end (at most the connect time-out), so nothing touches the engine after
// it. Called before the engine is freed. GUI thread.
void StopBroadcastRestarts();

// SendCastTitle: sends `title` to EncoderHandle's server and remembers it,
// so an attempt that connects later sends the newest title too. GUI thread.
void SendCastTitle(const std::string& title);
