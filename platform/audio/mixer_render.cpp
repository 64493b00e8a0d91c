#include "platform/audio/mixer_render.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "platform/audio/encoder.h"
#include "platform/audio/heard_position.h"
#include "platform/audio/output_slot.h"
#include "platform/audio/source_render.h"

namespace audio_engine {

namespace {

constexpr std::int64_t kBlock = 1024;

struct DueSync {
  HSYNC handle;
  DWORD channel;
  std::int64_t frame;
  SYNCPROC* proc;
  void* user;
  size_t source_index;
};

// StillArmed: the sync `handle` is still set on a live stream `channel`.
bool StillArmed(DWORD channel, HSYNC handle) {
  auto it = TheRegistry().channels.find(channel);
  if (it == TheRegistry().channels.end() || it->second->freed || it->second->is_mixer) return false;
  auto& syncs = static_cast<Stream&>(*it->second).syncs;
  return std::any_of(syncs.begin(), syncs.end(), [&](const Sync& y) { return y.handle == handle; });
}

// RunDueSyncs: runs every sync whose frame the next output frame consumes,
// in source order, then frame order, then setting order; repeats while the
// callbacks make more syncs due (a seek onto a sync's frame). A sync runs at
// most once before any one output frame.
void RunDueSyncs(Mixer& m, EngineLock& lk) {
  for (;;) {
    if (m.freed) return;
    std::vector<DueSync> due;
    for (size_t i = 0; i < m.sources.size(); ++i) {
      Stream& s = *m.sources[i];
      for (Sync& y : s.syncs) {
        if (y.fired_at == m.produced) continue;
        if (s.consumed < y.frame && y.frame <= s.pos) {
          y.fired_at = m.produced;
          due.push_back({y.handle, s.handle, y.frame, y.proc, y.user, i});
        }
      }
    }
    if (due.empty()) return;
    std::stable_sort(due.begin(), due.end(), [](const DueSync& a, const DueSync& b) {
      if (a.source_index != b.source_index) return a.source_index < b.source_index;
      return a.frame < b.frame;
    });
    for (const DueSync& d : due) {
      if (!StillArmed(d.channel, d.handle)) continue;
      lk.unlock();
      d.proc(d.handle, d.channel, 0, d.user);
      lk.lock();
    }
  }
}

// DropEndedSources: unplugs sources whose position has reached their end. In
// a playing mixer they stay known (and active) until their frames are heard.
void DropEndedSources(Mixer& m) {
  for (size_t i = 0; i < m.sources.size();) {
    std::shared_ptr<Stream> s = m.sources[i];
    if (s->pos < s->length) {
      ++i;
      continue;
    }
    if (m.output) {
      bool autofree = (s->source_flags & BASS_STREAM_AUTOFREE) && m.hidden_for != s.get();
      UnplugSource(*s, false);  // erases it from m.sources
      s->ending_in = &m;
      m.ending.push_back({s, m.produced, autofree});
    } else {
      UnplugSource(*s, true);
    }
  }
}

// ApplyVolume: scales `frames` frames by the attribute, stepping its slide.
void ApplyVolume(Attribute& vol, float* data, std::int64_t frames) {
  if (!vol.Sliding()) {
    if (vol.value == 1.0f) return;
    const float g = vol.value;
    for (std::int64_t i = 0; i < 2 * frames; ++i) data[i] *= g;
    return;
  }
  for (std::int64_t i = 0; i < frames; ++i) {
    const float g = vol.Step();
    data[2 * i] *= g;
    data[2 * i + 1] *= g;
  }
}

void ApplyEffects(Channel& c, int rate, float* data, std::int64_t frames) {
  for (auto& fx : c.effects) {
    if (!fx->configured || fx->rate != rate) ConfigureEffect(*fx, rate);
    ProcessEffect(*fx, data, frames);
  }
}

// DecodeSources: fills every source's window with what the next `frames`
// output frames read, decoding without the engine lock. Whether it had to
// decode (and so let the lock go).
bool DecodeSources(Mixer& m, std::int64_t frames, EngineLock& lk) {
  bool decoded = false;
  for (size_t i = 0; i < m.sources.size(); ++i) {
    if (!NeedsDecoding(*m.sources[i], LastFrameRead(*m.sources[i], m, frames))) continue;
    // Kept alive while the lock is let go: another thread may unplug it.
    const std::shared_ptr<Stream> s = m.sources[i];
    DecodeAhead(s, LastFrameRead(*s, m, frames), lk);
    decoded = true;
    if (m.freed) break;
  }
  return decoded;
}

}  // namespace

void UnplugSource(Stream& s, bool allow_autofree) {
  assert(EngineLockHeld());
  Mixer* m = s.owner;
  if (!m) return;
  s.owner = nullptr;
  std::shared_ptr<Stream> keep;
  auto it = std::find_if(m->sources.begin(), m->sources.end(), [&](auto& p) { return p.get() == &s; });
  if (it != m->sources.end()) {
    keep = *it;
    m->sources.erase(it);
  }
  if (allow_autofree && (s.source_flags & BASS_STREAM_AUTOFREE) && m->hidden_for != &s) FreeChannelLocked(s);
  s.source_flags = 0;
}

void ReleaseHeard(Mixer& m, bool all) {
  assert(EngineLockHeld());
  if (m.ending.empty()) return;
  const std::int64_t taken = TakenFrames(m);
  std::vector<Mixer::Ending> done;
  for (size_t i = 0; i < m.ending.size();) {
    if (all || m.ending[i].mark <= taken) {
      done.push_back(std::move(m.ending[i]));
      m.ending.erase(m.ending.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
  for (auto& e : done) {
    if (e.stream->ending_in == &m) e.stream->ending_in = nullptr;
    if (e.autofree) FreeChannelLocked(*e.stream);
  }
}

// ForgetEnding: takes `s` off the list of its playing mixer's ended sources.
void ForgetEnding(Stream& s) {
  Mixer* m = s.ending_in;
  if (!m) return;
  s.ending_in = nullptr;
  auto it = std::find_if(m->ending.begin(), m->ending.end(), [&](auto& e) { return e.stream.get() == &s; });
  if (it != m->ending.end()) m->ending.erase(it);
}

void FreeChannelLocked(Channel& c) {
  assert(EngineLockHeld());
  if (c.freed) return;
  c.freed = true;
  Registry& r = TheRegistry();
  DetachEncoders(c);
  for (auto& fx : c.effects) r.effect_owner.erase(fx->handle);
  StopOutput(c);
  if (!c.is_mixer) {
    auto& s = static_cast<Stream&>(c);
    UnplugSource(s, false);
    ForgetEnding(s);
    if (s.own_mixer) {
      s.own_mixer->freed = true;
      // The mixer may outlive the stream: a thread that let the engine lock
      // go while decoding for it still holds it, and must not follow it back.
      s.own_mixer->hidden_for = nullptr;
      s.own_mixer->sources.clear();
      s.own_mixer->ending.clear();
      StopOutput(*s.own_mixer);
    }
  } else {
    auto& m = static_cast<Mixer&>(c);
    ReleaseHeard(m, true);
    auto sources = m.sources;
    for (auto& s : sources) UnplugSource(*s, true);
    m.sources.clear();
  }
  r.channels.erase(c.handle);
}

std::int64_t RenderMixer(Mixer& m, float* out, std::int64_t frames, EngineLock& lk) {
  std::int64_t done = 0;
  const bool own_volume = !m.output && !m.hidden_for;
  // Blocks rendered so far count in the position before the caller has them:
  // a call made while the lock is let go (decoding, a callback) leaves them out.
  struct InHand {
    Mixer& m;
    ~InHand() { m.in_hand = 0; }
  } in_hand{m};
  while (done < frames) {
    if (m.freed) break;
    RunDueSyncs(m, lk);
    if (m.freed) break;
    DropEndedSources(m);
    if (m.sources.empty() && (m.flags & BASS_MIXER_END)) {
      m.ended = true;
      break;
    }
    m.ended = false;
    std::int64_t n = std::min(frames - done, kBlock);
    for (auto& sp : m.sources) {
      const Stream& s = *sp;
      if (s.freq.Sliding() && !(m.hidden_for == &s && (s.flags & BASS_STREAM_DECODE))) {
        n = 1;
        break;
      }
      n = std::min(n, std::max<std::int64_t>(1, FramesUntil(s, m, s.length)));
      for (const Sync& y : s.syncs)
        if (y.frame > s.pos) n = std::min(n, FramesUntil(s, m, y.frame));
    }
    // The block's frames are decoded first, without the engine lock; what
    // changed meanwhile (syncs due, sources gone, a seek) is looked at again.
    if (DecodeSources(m, n, lk)) continue;
    float* dst = out + 2 * done;
    std::memset(dst, 0, size_t(n) * 2 * sizeof(float));
    if (m.scratch.size() < size_t(2 * n)) m.scratch.resize(size_t(2 * kBlock));
    for (auto& sp : m.sources) {
      Stream& s = *sp;
      float* tmp = m.scratch.data();
      if (m.output) NoteRenderStart(s, m);
      RenderSource(s, m, tmp, n);
      if (m.output) NoteRenderEnd(s);
      ApplyEffects(s, m.rate, tmp, n);
      if (m.hidden_for != &s) ApplyVolume(s.volume, tmp, n);
      for (std::int64_t i = 0; i < 2 * n; ++i) dst[i] += tmp[i];
    }
    ApplyEffects(m, m.rate, dst, n);
    if (own_volume) ApplyVolume(m.volume, dst, n);
    m.position += n;
    m.produced += n;
    done += n;
    m.in_hand = done;
  }
  return done;
}

}  // namespace audio_engine
