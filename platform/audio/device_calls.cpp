// Initialisation, the output device and process-wide settings.
#include <cmath>
#include <vector>

#include "platform/audio/encoder.h"
#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/mixer_render.h"
#include "platform/audio/mixing_thread.h"
#include "platform/audio/output.h"
#include "platform/audio/output_slot.h"

namespace audio_engine {

namespace {
// Serialises Init and Free, which open and close the device outside the engine lock.
std::mutex& InitMutex() {
  static std::mutex m;
  return m;
}

// EngineTeardown: a process that ends (or unloads the library) without
// BASS_Free still stops the mixing thread and closes the device first. It is
// made by the first Init, after the statics it uses, so it goes before them.
struct EngineTeardown {
  ~EngineTeardown() {
    if (!OnMixingThread()) Free();
  }
};
}  // namespace

DWORD GetVersion() {
  SetError(BASS_OK);
  return kAudioCoreVersion;
}

int ErrorGetCode() { return LastError(); }

BOOL SetConfig(DWORD option, DWORD value) {
  if (option != BASS_CONFIG_UPDATEPERIOD) {
    SetError(BASS_ERROR_ILLTYPE);
    return FALSE;
  }
  if (value == 0) value = 10;
  if (value < 5 || value > 100) {
    SetError(BASS_ERROR_ILLPARAM);
    return FALSE;
  }
  {
    EngineLock lk(EngineMutex());
    TheRegistry().update_period_ms = int(value);
  }
  KickMixingThread();
  SetError(BASS_OK);
  return TRUE;
}

BOOL Init(int device, DWORD freq, DWORD, void*, const void*) {
  std::lock_guard<std::mutex> init_lock(InitMutex());
  {
    EngineLock lk(EngineMutex());
    if (TheRegistry().initialized) {
      SetError(BASS_ERROR_ALREADY);
      return FALSE;
    }
  }
  if (device != -1 && device != 1) {
    SetError(BASS_ERROR_DEVICE);
    return FALSE;
  }
  if (freq != kAudioPlaybackRate) {
    SetError(BASS_ERROR_FORMAT);
    return FALSE;
  }
  if (!OpenOutput(int(freq))) return FALSE;
  static EngineTeardown teardown;
  EngineLock lk(EngineMutex());
  TheRegistry().initialized = true;
  MasterVolume().store(1.0f);
  SetError(BASS_OK);
  return TRUE;
}

BOOL Free() {
  if (OnMixingThread()) {
    SetError(BASS_ERROR_BUSY);
    return FALSE;
  }
  std::lock_guard<std::mutex> init_lock(InitMutex());
  std::vector<std::shared_ptr<Encoder>> encoders;
  {
    EngineLock lk(EngineMutex());
    if (!CheckInitialized()) return FALSE;
    encoders = TakeAllEncoders();
    Registry& r = TheRegistry();
    std::vector<std::shared_ptr<Channel>> all;
    for (auto& [h, c] : r.channels) all.push_back(c);
    for (auto& c : all) FreeChannelLocked(*c);
    r.channels.clear();
    r.effect_owner.clear();
    r.played.clear();
    r.initialized = false;
  }
  CloseOutput();
  // Encoders end with the engine, each program after its last audio.
  for (auto& e : encoders) e->Finish();
  SetError(BASS_OK);
  return TRUE;
}

namespace {
bool Initialized() {
  EngineLock lk(EngineMutex());
  return CheckInitialized();
}
}  // namespace

BOOL Start() {
  if (!Initialized()) return FALSE;
  PauseDevice(false);
  SetError(BASS_OK);
  return TRUE;
}

BOOL Pause() {
  if (!Initialized()) return FALSE;
  PauseDevice(true);
  SetError(BASS_OK);
  return TRUE;
}

BOOL Stop() {
  std::lock_guard<std::mutex> init_lock(InitMutex());
  EngineLock lk(EngineMutex());
  if (!CheckInitialized()) return FALSE;
  auto played = TheRegistry().played;
  for (auto& m : played) StopOutput(*m);
  PauseDevice(true);
  SetError(BASS_OK);
  return TRUE;
}

BOOL SetVolume(float volume) {
  if (!Initialized()) return FALSE;
  if (!(volume >= 0.0f && volume <= 1.0f)) {
    SetError(BASS_ERROR_ILLPARAM);
    return FALSE;
  }
  MasterVolume().store(volume);
  SetError(BASS_OK);
  return TRUE;
}

float GetVolume() {
  if (!Initialized()) return -1.0f;
  SetError(BASS_OK);
  return MasterVolume().load();
}

}  // namespace audio_engine
