/*
 * Holds the engine's process-wide state as function-local statics built on first use, plus a
 * thread_local error code and a counter that hands out handles. The lookups are layered:
 * FindStream and FindMixer narrow FindChannel by the is_mixer flag, and FindPluggedStream narrows
 * FindStream further. Each lookup sets the error code only when it fails, so callers set BASS_OK
 * themselves on success.
 */
#include "platform/audio/engine_state.h"

#include <cassert>

namespace audio_engine {

namespace {
// One slot per thread: a code set on the mixing thread is never seen by the thread that later
// calls BASS_ErrorGetCode.
thread_local int t_error = BASS_OK;
std::atomic<std::uint64_t> g_next_handle{1};
}  // namespace

EngineMutexType& EngineMutex() {
  static EngineMutexType m;
  return m;
}

void SetError(int code) { t_error = code; }
int LastError() { return t_error; }

DWORD NewHandle() {
  std::uint64_t h = g_next_handle.fetch_add(1);
  // fetch_add keeps counting past the 32-bit range, so once the counter reaches 0x100000000 this
  // and every later call return 0.
  if (h > 0xFFFFFFFFull) return 0;
  return DWORD(h);
}

Registry& TheRegistry() {
  // The assertion runs on every access, including the first one that builds the static.
  assert(EngineLockHeld());
  static Registry r;
  return r;
}

bool CheckInitialized() {
  if (!TheRegistry().initialized) {
    SetError(BASS_ERROR_INIT);
    return false;
  }
  return true;
}

std::shared_ptr<Channel> FindChannel(DWORD handle) {
  auto& map = TheRegistry().channels;
  auto it = map.find(handle);
  // A channel still in the map but marked freed fails with the same error as an unknown handle.
  if (it == map.end() || it->second->freed) {
    SetError(BASS_ERROR_HANDLE);
    return nullptr;
  }
  return it->second;
}

std::shared_ptr<Stream> FindStream(DWORD handle) {
  auto c = FindChannel(handle);
  if (!c) return nullptr;
  if (c->is_mixer) {
    SetError(BASS_ERROR_NOTAVAIL);
    return nullptr;
  }
  // Only is_mixer tells a Stream from a Mixer here; no runtime type check is made.
  return std::static_pointer_cast<Stream>(c);
}

std::shared_ptr<Mixer> FindMixer(DWORD handle) {
  auto c = FindChannel(handle);
  if (!c) return nullptr;
  if (!c->is_mixer) {
    SetError(BASS_ERROR_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<Mixer>(c);
}

std::shared_ptr<Stream> FindPluggedStream(DWORD handle) {
  auto s = FindStream(handle);
  if (!s) return nullptr;
  // A stream whose owner's hidden_for points back at it counts as not plugged.
  if (!s->owner || s->owner->hidden_for == s.get()) {
    SetError(BASS_ERROR_NOTAVAIL);
    return nullptr;
  }
  return s;
}

std::atomic<float>& MasterVolume() {
  static std::atomic<float> v{1.0f};
  return v;
}

}  // namespace audio_engine
