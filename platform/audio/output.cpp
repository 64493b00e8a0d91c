#include "platform/audio/output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/encoder.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/mixer_render.h"
#include "platform/audio/mixing_thread.h"
#include "platform/audio/output_slot.h"

namespace audio_engine {

namespace {

struct Device {
  SDL_AudioDeviceID id = 0;
  std::thread mixer_thread;
  // The device callback's own copy of `slots` (callback thread only), taken
  // afresh whenever list_mu is free: it never waits for a thread that holds
  // the list lock, and a slot that left the list meanwhile is stopped.
  std::vector<std::shared_ptr<OutputSlot>> playing;
};

Device& TheDevice() {
  static Device d;
  return d;
}

std::atomic<std::uint64_t> g_underruns{0};

// DeviceCallback: runs on SDL's audio thread. Never waits for the slot list
// lock or the engine lock; takes each slot's lock, which every other thread
// holds only to copy samples or change a state, never while it decodes or
// calls back.
void DeviceCallback(void*, Uint8* stream, int len) {
  Device& d = TheDevice();
  DeviceSlots& list = TheDeviceSlots();
  const std::size_t frames = std::size_t(len) / (2 * sizeof(float));
  float* out = reinterpret_cast<float*>(stream);
  std::memset(out, 0, std::size_t(len));
  if (std::unique_lock<std::mutex> list_lock(list.list_mu, std::try_to_lock); list_lock.owns_lock()) {
    d.playing = list.slots;
  }
  for (auto& slot : d.playing) {
    std::lock_guard<std::mutex> lock(slot->mu);
    if (slot->state != BASS_ACTIVE_PLAYING) continue;
    const std::size_t cap = slot->ring.size() / 2;
    std::size_t n = std::min(frames, slot->fill);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t r = (slot->read + i) % cap;
      const float g = slot->volume.Step();
      out[2 * i] += slot->ring[2 * r] * g;
      out[2 * i + 1] += slot->ring[2 * r + 1] * g;
    }
    slot->read = (slot->read + n) % cap;
    slot->fill -= n;
    slot->taken += std::int64_t(n);
    if (n < frames) {
      if (slot->producer_ended) {
        slot->state = BASS_ACTIVE_STOPPED;
      } else if (slot->primed) {
        g_underruns.fetch_add(frames - n);
      }
    }
  }
  const float master = MasterVolume().load();
  if (master != 1.0f)
    for (std::size_t i = 0; i < 2 * frames; ++i) out[i] *= master;
}

// TopUp: renders into the slot of `m` until it holds the target (engine lock
// held by `lk`; released around callbacks by RenderMixer).
void TopUp(const std::shared_ptr<Mixer>& m, EngineLock& lk, std::vector<float>& buf) {
  for (;;) {
    if (m->freed || !m->output) return;
    std::shared_ptr<OutputSlot> slot = m->output;
    std::int64_t want;
    {
      std::lock_guard<std::mutex> lock(slot->mu);
      if (slot->state != BASS_ACTIVE_PLAYING || slot->producer_ended) return;
      want = kTargetBufferFrames - std::int64_t(slot->fill);
    }
    if (want < 64) return;
    want = std::min<std::int64_t>(want, 4096);
    buf.resize(std::size_t(2 * want));
    std::int64_t got = RenderMixer(*m, buf.data(), want, lk);
    // A 16-bit mixer sounds as it renders: its frames on the 16-bit grid.
    if (!(m->flags & BASS_SAMPLE_FLOAT))
      for (std::int64_t i = 0; i < 2 * got; ++i)
        buf[size_t(i)] = std::clamp(std::nearbyint(buf[size_t(i)] * 32768.0f), -32768.0f, 32767.0f) / 32768.0f;
    // Encoders take what is rendered, never waiting: the device must not starve.
    if (auto encoders = EncodersOf(*m); !encoders.empty()) FeedEncoders(encoders, buf.data(), got, false);
    std::lock_guard<std::mutex> lock(slot->mu);
    if (m->output != slot) return;
    const std::size_t cap = slot->ring.size() / 2;
    std::size_t space = cap - slot->fill;
    std::size_t n = std::min<std::size_t>(std::size_t(got), space);
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t w = (slot->read + slot->fill + i) % cap;
      slot->ring[2 * w] = buf[2 * i];
      slot->ring[2 * w + 1] = buf[2 * i + 1];
    }
    slot->fill += n;
    slot->taken += got - std::int64_t(n);  // frames that found no room are lost at once
    if (n > 0) slot->primed = true;
    if (got < want) {
      slot->producer_ended = true;
      if (slot->fill == 0) slot->state = BASS_ACTIVE_STOPPED;
      return;
    }
  }
}

// NextWait: how long the mixing thread may sleep: until the fullest-drained
// playing buffer reaches the low mark, but at least the update period.
std::chrono::milliseconds NextWait() {
  EngineLock lk(EngineMutex());
  const Registry& r = TheRegistry();
  std::int64_t wait_frames = kTargetBufferFrames - kLowBufferFrames;
  for (auto& m : r.played) {
    if (!m->output) continue;
    std::lock_guard<std::mutex> lock(m->output->mu);
    if (m->output->state != BASS_ACTIVE_PLAYING || m->output->producer_ended) continue;
    wait_frames = std::min(wait_frames, std::int64_t(m->output->fill) - kLowBufferFrames);
  }
  return std::chrono::milliseconds(std::max<std::int64_t>(r.update_period_ms, wait_frames * 1000 / kAudioPlaybackRate));
}

void MixingThreadMain() {
  MarkMixingThread();
  MixingThreadWake& d = TheMixingThreadWake();
  std::vector<float> buf;
  for (;;) {
    std::chrono::milliseconds wait = NextWait();
    {
      std::unique_lock<std::mutex> w(d.wake_mu);
      d.wake.wait_for(w, wait, [&] { return d.quit || d.kicked; });
      if (d.quit) return;
      d.kicked = false;
    }
    EngineLock lk(EngineMutex());
    auto played = TheRegistry().played;
    for (auto& m : played) {
      ReleaseHeard(*m);
      TopUp(m, lk, buf);
    }
  }
}

}  // namespace

bool OpenOutput(int freq) {
  Device& d = TheDevice();
  MixingThreadWake& mt = TheMixingThreadWake();
  // The engine lives in a library of a program with its own GUI toolkit:
  // SDL must leave the process's signal handling alone.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SetError(BASS_ERROR_DRIVER);
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = freq;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = DeviceCallback;
  d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (d.id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SetError(BASS_ERROR_DEVICE);
    return false;
  }
  {
    std::lock_guard<std::mutex> w(mt.wake_mu);
    mt.quit = false;
    mt.kicked = false;
  }
  d.mixer_thread = std::thread(MixingThreadMain);
  SDL_PauseAudioDevice(d.id, 0);
  return true;
}

void CloseOutput() {
  assert(!EngineLockHeld());
  Device& d = TheDevice();
  MixingThreadWake& mt = TheMixingThreadWake();
  DeviceSlots& list = TheDeviceSlots();
  {
    std::lock_guard<std::mutex> w(mt.wake_mu);
    mt.quit = true;
  }
  mt.wake.notify_all();
  if (d.mixer_thread.joinable()) d.mixer_thread.join();
  if (d.id) {
    SDL_CloseAudioDevice(d.id);
    d.id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  std::lock_guard<std::mutex> list_lock(list.list_mu);
  list.slots.clear();
  d.playing.clear();  // the device is closed: its callback runs no more
}

void PauseDevice(bool pause) {
  Device& d = TheDevice();
  if (d.id) SDL_PauseAudioDevice(d.id, pause ? 1 : 0);
}

std::uint64_t UnderrunCount() { return g_underruns.load(); }

}  // namespace audio_engine
