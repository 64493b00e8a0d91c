// Effects on channels and their parameters.
#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"

namespace audio_engine {

namespace {
// FindEffect: the effect `fx` and its channel (engine lock held).
Effect* FindEffect(HFX fx) {
  // FindEffect resolves the effect in two steps: effect_owner gives the channel, and that
  // channel's list gives the effect.
  assert(EngineLockHeld());
  Registry& r = TheRegistry();
  auto it = r.effect_owner.find(fx);
  if (it == r.effect_owner.end()) {
    SetError(BASS_ERROR_HANDLE);
    return nullptr;
  }
  // If the owning channel has been freed, this fails with BASS_ERROR_HANDLE even though
  // effect_owner still maps the effect.
  auto c = FindChannel(it->second);
  if (!c) return nullptr;
  for (auto& e : c->effects)
    if (e->handle == fx) return e.get();
  SetError(BASS_ERROR_HANDLE);
  return nullptr;
}
}  // namespace

HFX ChannelSetFX(DWORD handle, DWORD type, int priority) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return 0;
  if (!EffectTypeKnown(type)) {
    SetError(BASS_ERROR_ILLTYPE);
    return 0;
  }
  auto fx = std::make_unique<Effect>();
  fx->handle = NewHandle();
  // When handles run out, the effect is dropped before anything is registered, so the registry
  // stays unchanged.
  if (fx->handle == 0) {
    SetError(BASS_ERROR_MEM);
    return 0;
  }
  fx->type = type;
  fx->priority = priority;
  fx->order = ++TheRegistry().effect_order;
  HFX h = fx->handle;
  TheRegistry().effect_owner[h] = c->handle;
  // This inserts before the first effect of lower priority. The list stays in descending order,
  // and a new effect goes after earlier ones of equal priority. For example, adding 3 to [5,3]
  // gives [5,3,3], and adding 4 to [5,3] gives [5,4,3].
  auto pos = std::find_if(c->effects.begin(), c->effects.end(), [&](auto& e) { return e->priority < priority; });
  c->effects.insert(pos, std::move(fx));
  SetError(BASS_OK);
  return h;
}

BOOL ChannelRemoveFX(DWORD handle, HFX fx) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return FALSE;
  auto it = std::find_if(c->effects.begin(), c->effects.end(), [&](auto& e) { return e->handle == fx; });
  // Handle 0 is never issued by NewHandle, so it is rejected outright.
  if (fx == 0 || it == c->effects.end()) {
    SetError(BASS_ERROR_HANDLE);
    return FALSE;
  }
  c->effects.erase(it);
  // The owner mapping is erased too, so FindEffect no longer finds this handle.
  TheRegistry().effect_owner.erase(fx);
  SetError(BASS_OK);
  return TRUE;
}

BOOL FXSetParameters(HFX handle, const void* params) {
  EngineLock lk(EngineMutex());
  Effect* fx = FindEffect(handle);
  if (!fx) return FALSE;
  if (!ValidParameters(fx->type, params)) {
    SetError(BASS_ERROR_ILLPARAM);
    return FALSE;
  }
  if (fx->type == BASS_FX_BFX_BQF) {
    std::memcpy(&fx->bqf, params, sizeof fx->bqf);
  } else {
    std::memcpy(&fx->damp, params, sizeof fx->damp);
    // Gain is taken only when it is positive; a zero or negative fGain leaves gc.gain at its
    // previous value.
    if (fx->damp.fGain > 0) fx->gc.gain = fx->damp.fGain;
  }
  fx->configured = false;  // coefficients again at the next block, state kept
  SetError(BASS_OK);
  return TRUE;
}

BOOL FXGetParameters(HFX handle, void* params) {
  EngineLock lk(EngineMutex());
  Effect* fx = FindEffect(handle);
  if (!fx) return FALSE;
  // Types other than BASS_FX_BFX_BQF are copied out as damp parameters.
  if (!params) {
    SetError(BASS_ERROR_ILLPARAM);
    return FALSE;
  }
  if (fx->type == BASS_FX_BFX_BQF)
    std::memcpy(params, &fx->bqf, sizeof fx->bqf);
  else
    std::memcpy(params, &fx->damp, sizeof fx->damp);
  SetError(BASS_OK);
  return TRUE;
}

}  // namespace audio_engine
