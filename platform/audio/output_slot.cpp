/*
 * Manages each playing mixer's output slot under the engine lock. EnsureSlot makes the ring and
 * copies the mixer's volume into it. PlayOutput puts the mixer on the registry's played list and
 * the slot on the device's list, and StopOutput takes both off again. These functions take list_mu
 * before the slot's mutex. Every discard adds the discarded frames to `taken`, so that count keeps
 * running across a restart, a stop and a flush.
 */
#include "platform/audio/output_slot.h"

#include <algorithm>
#include <cassert>

#include "platform/audio/engine_state.h"
#include "platform/audio/mixing_thread.h"

namespace audio_engine {

namespace {

std::shared_ptr<OutputSlot> EnsureSlot(Mixer& m) {
  if (!m.output) {
    auto slot = std::make_shared<OutputSlot>();
    slot->ring.assign(std::size_t(2 * kRingFrames), 0.0f);
    // The mixer's volume is copied only when the slot is made.
    slot->volume = m.volume;
    m.output = slot;
  }
  return m.output;
}

}  // namespace

DeviceSlots& TheDeviceSlots() {
  static DeviceSlots d;
  return d;
}

void PlayOutput(const std::shared_ptr<Mixer>& m, bool restart) {
  assert(EngineLockHeld());
  auto slot = EnsureSlot(*m);
  auto& played = TheRegistry().played;
  // Checks for duplicates, so a repeated play adds neither the mixer nor the slot twice.
  if (std::find(played.begin(), played.end(), m) == played.end()) played.push_back(m);
  DeviceSlots& d = TheDeviceSlots();
  {
    std::lock_guard<std::mutex> list_lock(d.list_mu);
    if (std::find(d.slots.begin(), d.slots.end(), slot) == d.slots.end()) d.slots.push_back(slot);
    std::lock_guard<std::mutex> lock(slot->mu);
    if (restart) {
      // Discarded frames count as taken: with fill 1200, taken grows by 1200 and the ring restarts
      // empty.
      slot->taken += std::int64_t(slot->fill);
      slot->fill = 0;
      slot->read = 0;
    }
    slot->state = BASS_ACTIVE_PLAYING;
    slot->producer_ended = false;
    // A slot is primed only if frames remain buffered, so DeviceCallback counts no underruns
    // before the mixing thread has filled it.
    slot->primed = slot->fill > 0;
  }
  KickMixingThread();
}

void PauseOutput(Channel& m) {
  assert(EngineLockHeld());
  if (!m.output) return;
  std::lock_guard<std::mutex> lock(m.output->mu);
  if (m.output->state == BASS_ACTIVE_PLAYING) m.output->state = BASS_ACTIVE_PAUSED;
}

void StopOutput(Channel& m) {
  assert(EngineLockHeld());
  if (!m.output) return;
  auto slot = m.output;
  DeviceSlots& d = TheDeviceSlots();
  {
    std::lock_guard<std::mutex> list_lock(d.list_mu);
    d.slots.erase(std::remove(d.slots.begin(), d.slots.end(), slot), d.slots.end());
    std::lock_guard<std::mutex> lock(slot->mu);
    slot->state = BASS_ACTIVE_STOPPED;
    slot->taken += std::int64_t(slot->fill);
    slot->fill = 0;
    slot->read = 0;
    slot->primed = false;
  }
  auto& played = TheRegistry().played;
  played.erase(std::remove_if(played.begin(), played.end(), [&](auto& p) { return p.get() == &m; }), played.end());
}

void FlushOutput(Channel& m) {
  assert(EngineLockHeld());
  // On the mixing thread the buffer is kept: those frames were rendered before the callback's
  // change.
  if (!m.output || OnMixingThread()) return;
  std::lock_guard<std::mutex> lock(m.output->mu);
  m.output->taken += std::int64_t(m.output->fill);
  m.output->fill = 0;
  m.output->read = 0;
  m.output->primed = false;
  KickMixingThread();
}

std::int64_t TakenFrames(const Channel& m) {
  assert(EngineLockHeld());
  if (!m.output) return 0;
  std::lock_guard<std::mutex> lock(m.output->mu);
  return m.output->taken;
}

std::int64_t BufferedFrames(const Channel& m) {
  assert(EngineLockHeld());
  if (!m.output) return 0;
  std::lock_guard<std::mutex> lock(m.output->mu);
  return std::int64_t(m.output->fill);
}

DWORD OutputState(const Channel& m) {
  assert(EngineLockHeld());
  if (!m.output) return BASS_ACTIVE_STOPPED;
  std::lock_guard<std::mutex> lock(m.output->mu);
  return m.output->state;
}

}  // namespace audio_engine
