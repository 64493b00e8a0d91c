// Starting the broadcast off the GUI thread: a new encoder and its server
// connection are made on a worker thread, so a server that never answers (the
// connect waits up to its time-out) never delays or freezes the window. Used
// for the new mix's start, whose outcome the GUI thread then reports in its
// boxes, and for the quiet restarts where the mix goes on without the user
// asking: a dropped stream found by the status tick or at Play, the mixer
// rebuilt after a render.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "player/on_air/broadcast_outcome.h"

// StartBroadcastQuietly: queues a new encoder on `mixer` and its connection,
// with the command line and the broadcasting fields as they are now, after
// stopping `replaced` (the encoder it takes the place of; 0 for none) on the
// worker; returns at once. The result goes to EncoderHandle and
// CastConnected under the engine lock, and only while `mixer` is still
// MixerHandle and nothing abandoned the attempt; otherwise the encoder it
// made is stopped. A failure shows nothing, leaves no encoder (EncoderHandle
// 0) and the setting on, so a later tick tries again. An attempt still
// queued or in flight is abandoned for this one, which runs after it: one
// attempt is in flight at a time. GUI thread.
void StartBroadcastQuietly(uint32_t mixer, uint32_t replaced = 0);

// StartBroadcastForOutcome: the same attempt for a new mix; when it ends
// still wanted, its outcome is kept for TakeBroadcastOutcome and `notify`
// runs (on the worker thread). An encoder that could not connect is stopped
// before the outcome is kept. GUI thread.
void StartBroadcastForOutcome(uint32_t mixer, std::function<void()> notify);

// TakeBroadcastOutcome: the outcome kept by the last attempt for a new mix,
// once; nullopt when none is waiting (none ended, or it was abandoned). GUI
// thread.
std::optional<BroadcastOutcome> TakeBroadcastOutcome();

// BroadcastRestartPending: true while an attempt is queued or in flight, or
// its outcome waits to be taken.
bool BroadcastRestartPending();

// When a quiet restart may start.
enum class RestartPace {
  kNow,               // Play, a new song: the stream should be there now
  kUnlessJustFailed,  // every status tick: not within seconds of a failed attempt
};

// RestartBroadcastIfDown: while broadcasting is on and MixerHandle plays,
// an EncoderHandle that is gone, whose program ended or whose server
// connection was lost is replaced quietly (StartBroadcastQuietly), unless an
// attempt is already under way. Both handles are read once no attempt is
// under way: one read before may be older than what an attempt published
// meanwhile, and replacing that older one would start a second broadcast
// beside the live one. GUI thread.
void RestartBroadcastIfDown(RestartPace pace);

// AbandonBroadcastRestart: the attempt queued or in flight publishes nothing,
// keeps no outcome and stops what it made; an encoder still connecting is
// stopped here, which ends its wait for the server. Called before the mixer
// it works on is stopped or freed (a new mix). GUI thread.
void AbandonBroadcastRestart();

// StopBroadcastRestarts: abandons any attempt and waits for the worker to
// end, so nothing touches the engine after it. Called before the engine is
// freed. GUI thread.
void StopBroadcastRestarts();

// SendCastTitle: sends `title` to EncoderHandle's server and remembers it,
// so an attempt that connects later sends the newest title too. GUI thread.
void SendCastTitle(const std::string& title);
