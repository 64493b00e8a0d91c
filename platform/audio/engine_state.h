// The engine's process-wide state: the engine lock, the handle registry and
// the per-thread error code.
//
// Locking, in the order in which locks may be taken:
//   1. a channel's pull_mutex (held by the thread rendering that channel for
//      the whole pull, callbacks included);
//   2. the engine lock `EngineMutex()` (every call, and rendering between
//      callbacks; never held while a sync callback runs, so callbacks may call
//      the engine again and may wait for threads that call it, and never while
//      a decoder reads or seeks);
//   3. the device list lock and then an output slot's lock (held only to copy
//      samples or change a playing state, never while decoding or calling
//      back). The device callback takes only a slot's lock, and the list lock
//      only when it is free (it keeps its last copy of the list otherwise).
// A stream's decoder_mutex stands apart: it is taken only without the engine
// lock (under a pull_mutex at most) and held only while that stream's decoder
// works. So a thread that decodes a long file (an editor loading a waveform)
// holds up neither the mixing thread nor any other call, and no call waits
// for the mixing thread's decoding.
// The device callback never waits for the engine lock, the GUI, a decoder or
// a callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_api.h"
#include "platform/audio/channel.h"
#include "platform/os/held_mutex.h"

namespace audio_engine {

// The engine lock knows its holder, so that what must run with it (or
// without it) asserts EngineLockHeld(). Every call and the mixing thread's
// every buffer take it: its cost is the bare mutex's plus two stores.
using EngineMutexType = os::HeldMutex<std::mutex>;
EngineMutexType& EngineMutex();
using EngineLock = std::unique_lock<EngineMutexType>;
// EngineLockHeld: whether the calling thread holds the engine lock.
inline bool EngineLockHeld() { return EngineMutex().HeldByThisThread(); }

// SetError: the calling thread's error code; LastError reads it.
void SetError(int code);
int LastError();

// Handle allocation: 1, 2, 3 ... for channels, syncs and effects alike; never
// 0 and never reused within the process. 0 when the 32-bit range is spent.
DWORD NewHandle();

struct Registry {
  bool initialized = false;
  int update_period_ms = 10;
  std::unordered_map<DWORD, std::shared_ptr<Channel>> channels;
  std::unordered_map<DWORD, DWORD> effect_owner;  // effect handle -> channel handle
  std::uint64_t effect_order = 0;
  std::vector<std::shared_ptr<Mixer>> played;     // mixers with an output slot (engine lock)
};

// TheRegistry: the registry; only with the engine lock held.
Registry& TheRegistry();

// CheckInitialized: whether the device is set up (BASS_Init succeeded and no
// BASS_Free since); false with BASS_ERROR_INIT otherwise. Engine lock held.
bool CheckInitialized();

// Lookups under the engine lock; nullptr (and BASS_ERROR_HANDLE) when the
// handle is unknown or freed.
std::shared_ptr<Channel> FindChannel(DWORD handle);
std::shared_ptr<Stream> FindStream(DWORD handle);
std::shared_ptr<Mixer> FindMixer(DWORD handle);
// FindPluggedStream: the stream of `handle` while it is plugged into a mixer
// the caller made (its own internal mixer does not count); nullptr with
// BASS_ERROR_NOTAVAIL when it is in none, or as FindStream otherwise.
std::shared_ptr<Stream> FindPluggedStream(DWORD handle);

// Master volume (BASS_SetVolume), read by the device callback.
std::atomic<float>& MasterVolume();

}  // namespace audio_engine
