#include "platform/audio/heard_position.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/audio/engine_state.h"
#include "platform/audio/mixing_thread.h"
#include "platform/audio/output_slot.h"

namespace audio_engine {

namespace {

// SourcePerOutput: source frames the stream advances per output frame of `m`.
double SourcePerOutput(const Stream& s, const Mixer& m) {
  const double rate = s.freq.value > 0 ? s.freq.value : s.rate;
  return rate / m.rate;
}

// Rendered: the stream's record for `m`, begun afresh for another mixer; jumps the
// device has played are dropped.
Stream::RenderedPositions& Rendered(Stream& s, const Mixer& m) {
  auto& r = s.rendered;
  if (r.mixer != &m) {
    r = Stream::RenderedPositions{};
    r.mixer = &m;
  }
  const std::int64_t heard = TakenFrames(m);
  std::erase_if(r.jumps, [heard](const Stream::Jump& j) { return j.at <= heard; });
  return r;
}

}  // namespace

Mixer* PlayingMixerOf(const Stream& s) {
  if (s.owner && s.owner->output) return s.owner;
  if (s.ending_in && s.ending_in->output) return s.ending_in;
  return nullptr;
}

void NoteRenderStart(Stream& s, const Mixer& m) {
  assert(EngineLockHeld());
  auto& r = Rendered(s, m);
  if (r.end != s.pos) r.jumps.push_back({m.produced, r.end, s.pos});
  r.end = s.pos;
}

void NoteRenderEnd(Stream& s) {
  assert(EngineLockHeld());
  s.rendered.end = s.pos;
}

void NoteSeek(Stream& s, std::int64_t frame) {
  assert(EngineLockHeld());
  Mixer* m = PlayingMixerOf(s);
  if (!m || !OnMixingThread()) return;
  auto& r = Rendered(s, *m);
  r.jumps.push_back({m->produced, s.pos, frame});
  r.end = frame;
}

void ForgetRenderedPositions(Stream& s) { s.rendered = Stream::RenderedPositions{}; }

std::int64_t HeardFrame(const Stream& s) {
  Mixer* m = PlayingMixerOf(s);
  if (!m || OnMixingThread()) return s.pos;
  // Every frame the mixer rendered has left the device buffer (heard, or discarded by
  // a flush), waits in it, or, while a callback runs, waits to be put in it.
  const std::int64_t heard = TakenFrames(*m);
  const double ratio = SourcePerOutput(s, *m);
  // The first jump still ahead of the device: what is heard now leads up to it.
  if (s.rendered.mixer == m) {
    for (const Stream::Jump& j : s.rendered.jumps) {
      if (j.at <= heard) continue;
      if (j.from < 0) return j.to;  // the stream's first frames are not heard yet
      return std::max<std::int64_t>(0, j.from - std::llround(static_cast<double>(j.at - heard) * ratio));
    }
  }
  const std::int64_t behind = std::max<std::int64_t>(0, m->produced - heard);
  return std::max<std::int64_t>(0, s.pos - std::llround(static_cast<double>(behind) * ratio));
}

}  // namespace audio_engine
