// The effects add-on's own calls. Its effects run in the core (fx_calls.cpp).
#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"

namespace audio_engine {

DWORD FxGetVersion() {
  SetError(BASS_OK);
  return kAudioEffectsVersion;
}

float FxBpmDecodeGet(DWORD, double, double, DWORD, DWORD, BPMPROC*, void*) {
  // BPM detection is not part of this engine yet.
  SetError(BASS_ERROR_NOTAVAIL);
  return 0.0f;
}

}  // namespace audio_engine
