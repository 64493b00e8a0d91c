/*
 * Gives each stream a lazily created internal mixer, which OwnMixer builds once and caches on the
 * stream; PlugIntoOwnMixer then makes that mixer the stream's only source holder. Both require the
 * engine lock.
 */
#include "platform/audio/own_mixer.h"

#include <cassert>

#include "platform/audio/engine_state.h"
#include "platform/audio/heard_position.h"

namespace audio_engine {

std::shared_ptr<Mixer> OwnMixer(const std::shared_ptr<Stream>& s) {
  assert(EngineLockHeld());
  if (!s->own_mixer) {
    auto m = std::make_shared<Mixer>();
    m->is_mixer = true;
    m->hidden_for = s.get();
    m->flags = BASS_MIXER_END | (s->flags & (BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT));
    // A decoding mixer keeps the stream's own rate, while a playing mixer feeds the device at the
    // playback rate.
    m->rate = (s->flags & BASS_STREAM_DECODE) ? s->rate : kAudioPlaybackRate;
    s->own_mixer = m;
  }
  return s->own_mixer;
}

bool PlugIntoOwnMixer(const std::shared_ptr<Stream>& s) {
  assert(EngineLockHeld());
  auto m = OwnMixer(s);
  if (s->owner == m.get()) return true;
  // A stream already in this mixer counts as plugged; another owner refuses.
  if (s->owner) return false;
  ForgetRenderedPositions(*s);
  s->owner = m.get();
  s->source_flags = 0;
  // assign(1, s) replaces any earlier source list with this stream alone.
  m->sources.assign(1, s);
  m->ended = false;
  return true;
}

}  // namespace audio_engine
