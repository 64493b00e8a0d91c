// Playback rates given to a song's stream. The mix counts rates against the
// engine's kAudioPlaybackRate, the songs' usual rate; a file of another sample
// rate gets the same tempo change through a rate scaled by its own rate.
#pragma once
#include <cstdint>

// SetPlaybackRate: sets the frequency attribute of `stream` to `rate` x the
// stream's own sample rate / kAudioPlaybackRate, so a rate of
// kAudioPlaybackRate plays any file at its own speed. Calls the audio engine:
// never under EngineMutex on the GUI thread. A stream that gives no rate of
// its own counts as one of kAudioPlaybackRate.
void SetPlaybackRate(uint32_t stream, int64_t rate);

// OwnRateScale: the stream's own sample rate / kAudioPlaybackRate (1 when unknown).
double OwnRateScale(uint32_t stream);
