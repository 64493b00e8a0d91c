// Playing, pausing and stopping channels on the device, and their state.
#include <cassert>

#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/mixer_render.h"
#include "platform/audio/output_slot.h"
#include "platform/audio/own_mixer.h"
#include "platform/audio/source_render.h"

namespace audio_engine {

namespace {
// FindDeviceChannel: the channel of `handle` when it may play on the device;
// nullptr with BASS_ERROR_HANDLE when unknown or freed, BASS_ERROR_DECODE when
// it is a decoding channel (only pulled by a mixer or the caller). Engine lock held.
std::shared_ptr<Channel> FindDeviceChannel(DWORD handle) {
  assert(EngineLockHeld());
  auto c = FindChannel(handle);
  if (c && (c->flags & BASS_STREAM_DECODE)) {
    SetError(BASS_ERROR_DECODE);
    return nullptr;
  }
  return c;
}

// PlayedMixer: the mixer that carries a channel's device output, if any.
Mixer* PlayedMixer(Channel& c) {
  if (c.is_mixer) return static_cast<Mixer*>(&c);
  auto& s = static_cast<Stream&>(c);
  return s.own_mixer ? s.own_mixer.get() : nullptr;
}
}  // namespace

BOOL ChannelPlay(DWORD handle, BOOL restart) {
  EngineLock lk(EngineMutex());
  auto c = FindDeviceChannel(handle);
  if (!c) return FALSE;
  if (c->is_mixer) {
    auto m = std::static_pointer_cast<Mixer>(c);
    if (m->rate != kAudioPlaybackRate) {  // the device runs at that rate
      SetError(BASS_ERROR_FORMAT);
      return FALSE;
    }
    if (restart) m->position = 0;
    m->ended = false;
    PlayOutput(m, restart != FALSE);
  } else {
    auto s = std::static_pointer_cast<Stream>(c);
    auto m = OwnMixer(s);
    if (restart) SeekSource(*s, 0);
    PlugIntoOwnMixer(s);
    if (!m->output) m->volume = s->volume;
    PlayOutput(m, restart != FALSE);
  }
  SetError(BASS_OK);
  return TRUE;
}

BOOL ChannelStop(DWORD handle) {
  EngineLock lk(EngineMutex());
  auto c = FindDeviceChannel(handle);
  if (!c) return FALSE;
  if (Mixer* m = PlayedMixer(*c)) StopOutput(*m);
  SetError(BASS_OK);
  return TRUE;
}

BOOL ChannelPause(DWORD handle) {
  EngineLock lk(EngineMutex());
  auto c = FindDeviceChannel(handle);
  if (!c) return FALSE;
  Mixer* m = PlayedMixer(*c);
  if (!m || OutputState(*m) != BASS_ACTIVE_PLAYING) {
    SetError(BASS_ERROR_NOPLAY);
    return FALSE;
  }
  PauseOutput(*m);
  SetError(BASS_OK);
  return TRUE;
}

DWORD ChannelIsActive(DWORD handle) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return BASS_ACTIVE_STOPPED;
  SetError(BASS_OK);
  if (!(c->flags & BASS_STREAM_DECODE)) {
    Mixer* m = PlayedMixer(*c);
    return m ? OutputState(*m) : BASS_ACTIVE_STOPPED;
  }
  if (c->is_mixer) {
    auto& m = static_cast<Mixer&>(*c);
    bool ended = m.ended || ((m.flags & BASS_MIXER_END) && m.sources.empty());
    return ended ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
  }
  auto& s = static_cast<Stream&>(*c);
  if (s.ending_in) {
    // Ended in a playing mixer: active until its last frames have been heard.
    ReleaseHeard(*s.ending_in);
    if (s.freed) return BASS_ACTIVE_STOPPED;
    if (s.ending_in) return BASS_ACTIVE_PLAYING;
  }
  return s.pos < s.length ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
}

}  // namespace audio_engine
