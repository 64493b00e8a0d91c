// The output slot of every playing channel, and the device's list of them.
//
// A playing channel is a mixer (created without BASS_STREAM_DECODE) or the
// internal mixer of a stream played directly. Each has an OutputSlot: a ring
// of rendered frames of at least 500 ms, which the mixing thread (output.h)
// tops up every update period and the device callback drains. The channel's
// volume (and its slide, counted in device frames) is applied as the device
// takes the frames, so a volume change is heard at once; everything else is
// rendered ahead.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/attribute.h"
#include "platform/audio/channel.h"

namespace audio_engine {

struct OutputSlot {
  std::mutex mu;  // guards the fields below; see engine_state.h for the lock order
  std::vector<float> ring;  // stereo frames
  std::size_t read = 0;     // frame index of the oldest buffered frame
  std::size_t fill = 0;     // buffered frames
  DWORD state = BASS_ACTIVE_STOPPED;
  bool producer_ended = false;  // the mixer has ended: drain, then stop
  bool primed = false;          // data has been buffered since playing started
  std::int64_t taken = 0;       // rendered frames that have left the buffer (heard or discarded)
  Attribute volume;
};

// Frames the mixing thread keeps buffered per playing channel: it tops the
// buffer up to 600 ms and comes back before it has drained to 530 ms (or
// after the update period, when that is longer), so at least 500 ms always
// lie ahead of the device.
constexpr std::int64_t kTargetBufferFrames = kAudioPlaybackRate * 6 / 10;
constexpr std::int64_t kLowBufferFrames = kAudioPlaybackRate * 53 / 100;
constexpr std::int64_t kRingFrames = kAudioPlaybackRate * 8 / 10;

// The slots the device callback plays from.
struct DeviceSlots {
  std::mutex list_mu;  // guards `slots`
  std::vector<std::shared_ptr<OutputSlot>> slots;
};

DeviceSlots& TheDeviceSlots();

// With the engine lock held:
// PlayOutput: starts (or resumes) `m` on the device; `restart` first discards
// what is buffered.
void PlayOutput(const std::shared_ptr<Mixer>& m, bool restart);
// PauseOutput: keeps the buffer, stops taking from it.
void PauseOutput(Channel& m);
// StopOutput: stops and discards the buffer; the channel leaves the device.
void StopOutput(Channel& m);
// FlushOutput: discards the buffer of a playing channel, unless called on the
// mixing thread (a callback's changes apply to the frames that follow).
void FlushOutput(Channel& m);
// BufferedFrames: frames rendered but not yet taken by the device.
std::int64_t BufferedFrames(const Channel& m);
// TakenFrames: rendered frames that have left the buffer (heard or discarded).
std::int64_t TakenFrames(const Channel& m);
// OutputState: BASS_ACTIVE_* of a channel with an output slot.
DWORD OutputState(const Channel& m);

}  // namespace audio_engine
