// Mixers and their sources.
#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/heard_position.h"
#include "platform/audio/mixer_render.h"
#include "platform/audio/output_slot.h"

namespace audio_engine {

namespace {
// The only flags MixerStreamCreate accepts; a call with any other bit set fails with
// BASS_ERROR_FORMAT.
constexpr DWORD kMixerFlags = BASS_SAMPLE_FLOAT | BASS_MIXER_END | BASS_STREAM_DECODE | BASS_UNICODE;
// The only flags a source may be plugged with; any other bit fails with BASS_ERROR_ILLPARAM.
constexpr DWORD kSourceFlags = BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE;
}  // namespace

DWORD MixerGetVersion() {
  SetError(BASS_OK);
  return kAudioMixerVersion;
}

HSTREAM MixerStreamCreate(DWORD freq, DWORD chans, DWORD flags) {
  EngineLock lk(EngineMutex());
  if (!CheckInitialized()) return 0;
  // Only stereo mixers from 1000 to 384000 Hz are made: freq 44100 with chans 2 passes, while
  // chans 1 or freq 500 fails.
  if (chans != 2 || freq < 1000 || freq > 384000 || (flags & ~kMixerFlags) != 0) {
    SetError(BASS_ERROR_FORMAT);
    return 0;
  }
  auto m = std::make_shared<Mixer>();
  m->is_mixer = true;
  m->flags = flags;
  m->rate = int(freq);
  m->handle = NewHandle();
  // A zero handle means no handle could be given, so the mixer is never registered and is dropped
  // on return.
  if (m->handle == 0) {
    SetError(BASS_ERROR_MEM);
    return 0;
  }
  TheRegistry().channels[m->handle] = m;
  SetError(BASS_OK);
  return m->handle;
}

BOOL MixerStreamAddChannel(HSTREAM mixer, DWORD channel, DWORD flags) {
  EngineLock lk(EngineMutex());
  auto m = FindMixer(mixer);
  if (!m) return FALSE;
  auto s = FindStream(channel);
  if (!s) return FALSE;
  // Only decoding streams can be mixed; a stream that plays on its own is refused.
  if (!(s->flags & BASS_STREAM_DECODE)) {
    SetError(BASS_ERROR_DECODE);
    return FALSE;
  }
  if ((flags & ~kSourceFlags) != 0) {
    SetError(BASS_ERROR_ILLPARAM);
    return FALSE;
  }
  // A stream owned by another mixer is refused unless that owner is the stream's own hidden mixer,
  // the one that plays it directly.
  if (s->owner && s->owner->hidden_for != s.get()) {
    SetError(BASS_ERROR_ALREADY);
    return FALSE;
  }
  if (s->owner) UnplugSource(*s, false);  // it was pulled directly
  // Taking it off a playing mixer's ended list keeps ReleaseHeard from later freeing or touching
  // it.
  ForgetEnding(*s);
  // Once unowned, the stream's own mixer drops its sources, so it no longer renders the stream.
  if (s->owner == nullptr && s->own_mixer) s->own_mixer->sources.clear();
  // A fraction of a frame only means something at the rate it was counted in.
  s->frac = 0;
  ForgetRenderedPositions(*s);
  s->owner = m.get();
  s->source_flags = flags;
  // A slide set before plugging counts on this mixer's output timeline.
  s->volume.Retime(m->rate);
  s->freq.Retime(m->rate);
  m->sources.push_back(s);
  // Plugging a source reopens a mixer that ended with BASS_MIXER_END, and clears its slot's
  // producer_ended so the device does not stop it after draining.
  m->ended = false;
  if (m->output) {
    std::lock_guard<std::mutex> lock(m->output->mu);
    m->output->producer_ended = false;
  }
  SetError(BASS_OK);
  return TRUE;
}

BOOL MixerStreamAddChannelEx(HSTREAM mixer, DWORD channel, DWORD flags, QWORD start, QWORD length) {
  // Only whole streams are plugged: a nonzero start or length fails before the engine lock is
  // taken.
  if (start != 0 || length != 0) {
    SetError(BASS_ERROR_NOTAVAIL);
    return FALSE;
  }
  return MixerStreamAddChannel(mixer, channel, flags);
}

BOOL MixerChannelRemove(DWORD handle) {
  EngineLock lk(EngineMutex());
  auto s = FindPluggedStream(handle);
  if (!s) return FALSE;
  // Passing true frees a source plugged with BASS_STREAM_AUTOFREE, unless it is its mixer's hidden
  // stream.
  UnplugSource(*s, true);
  SetError(BASS_OK);
  return TRUE;
}

}  // namespace audio_engine
