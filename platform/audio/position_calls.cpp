// Positions and pulling data from decoding channels.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/encoder.h"
#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/heard_position.h"
#include "platform/audio/mixer_render.h"
#include "platform/audio/mixing_thread.h"
#include "platform/audio/output_slot.h"
#include "platform/audio/own_mixer.h"
#include "platform/audio/sample_convert.h"
#include "platform/audio/source_render.h"

namespace audio_engine {

namespace {

// SeekStream: moves the stream; a seek from outside the mixing thread also
// discards what its playing mixer has buffered, so it is heard at once.
void SeekStream(Stream& s, std::int64_t frame) {
  NoteSeek(s, std::clamp<std::int64_t>(frame, 0, s.length));
  SeekSource(s, frame);
  if (Mixer* m = PlayingMixerOf(s)) FlushOutput(*m);
}

}  // namespace

QWORD ChannelGetPosition(DWORD handle, DWORD mode) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return QWORD(-1);
  if (mode != BASS_POS_BYTE) {
    SetError(BASS_ERROR_ILLTYPE);
    return QWORD(-1);
  }
  SetError(BASS_OK);
  if (c->is_mixer) {
    auto& m = static_cast<Mixer&>(*c);
    std::int64_t frames = m.position;
    if (m.output && !OnMixingThread()) frames = std::max<std::int64_t>(0, frames - m.in_hand - BufferedFrames(m));
    return QWORD(frames) * QWORD(m.FrameBytes());
  }
  auto& s = static_cast<Stream&>(*c);
  return QWORD(std::min(HeardFrame(s), s.length)) * QWORD(s.FrameBytes());
}

BOOL ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return FALSE;
  if (mode != BASS_POS_BYTE) {
    SetError(BASS_ERROR_ILLTYPE);
    return FALSE;
  }
  if (c->is_mixer) {
    auto& m = static_cast<Mixer&>(*c);
    m.position = std::int64_t(pos / QWORD(m.FrameBytes()));
    FlushOutput(m);
    SetError(BASS_OK);
    return TRUE;
  }
  auto& s = static_cast<Stream&>(*c);
  QWORD frame = pos / QWORD(s.FrameBytes());
  if (frame > QWORD(s.length)) {
    SetError(BASS_ERROR_POSITION);
    return FALSE;
  }
  SeekStream(s, std::int64_t(frame));
  SetError(BASS_OK);
  return TRUE;
}

QWORD MixerChannelGetPosition(DWORD handle, DWORD mode) {
  {
    EngineLock lk(EngineMutex());
    auto s = FindStream(handle);
    if (!s) return QWORD(-1);
    if ((!s->owner || s->owner->hidden_for == s.get()) && !s->ending_in) {
      SetError(BASS_ERROR_NOTAVAIL);
      return QWORD(-1);
    }
  }
  return ChannelGetPosition(handle, mode);
}

BOOL MixerChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
  {
    EngineLock lk(EngineMutex());
    if (!FindPluggedStream(handle)) return FALSE;
  }
  return ChannelSetPosition(handle, pos, mode);
}

namespace {

// ToOutput: `frames` float frames in the channel's sample format.
void ToOutput(const float* in, std::int64_t frames, bool as_float, unsigned char* out) {
  if (as_float) {
    std::memcpy(out, in, size_t(frames) * 2 * sizeof(float));
    return;
  }
  FloatToInt16(in, reinterpret_cast<std::int16_t*>(out), std::size_t(2 * frames));
}

// PlainPull16: a 16-bit pull of a stream by its own decoding mixer with
// nothing between its decoder and the caller (no sync, effect or encoder, a
// whole-frame position): its frames can be read straight from the decoder.
bool PlainPull16(const Mixer& m) {
  const Stream* s = m.hidden_for;
  return s && (m.flags & BASS_STREAM_DECODE) && !(m.flags & BASS_SAMPLE_FLOAT) && m.sources.size() == 1 &&
         m.sources[0].get() == s && s->syncs.empty() && s->effects.empty() && m.effects.empty() &&
         s->encoders.empty() && m.encoders.empty() && s->frac == 0;
}

// PullGuard: holds a mixer's pull mutex for one BASS_ChannelGetData, and
// refuses a pull of a mixer from a callback that its own pull runs.
class PullGuard {
 public:
  explicit PullGuard(Mixer& m) : m_(m) {
    if (m.puller.load() == std::this_thread::get_id()) return;
    m.pull_mutex.lock();
    m.puller.store(std::this_thread::get_id());
    owned_ = true;
  }
  ~PullGuard() {
    if (!owned_) return;
    m_.puller.store(std::thread::id());
    m_.pull_mutex.unlock();
  }
  bool Owned() const { return owned_; }

 private:
  Mixer& m_;
  bool owned_ = false;
};

}  // namespace

DWORD ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  std::shared_ptr<Mixer> m;
  {
    EngineLock lk(EngineMutex());
    auto c = FindChannel(handle);
    if (!c) return DWORD(-1);
    if (!(c->flags & BASS_STREAM_DECODE)) {
      SetError(BASS_ERROR_NOTAVAIL);
      return DWORD(-1);
    }
    if (!buffer) {
      SetError(BASS_ERROR_ILLPARAM);
      return DWORD(-1);
    }
    if (c->is_mixer) {
      m = std::static_pointer_cast<Mixer>(c);
    } else {
      auto s = std::static_pointer_cast<Stream>(c);
      if (s->owner && s->owner->hidden_for != s.get()) {
        SetError(BASS_ERROR_NOTAVAIL);  // a mixer pulls it
        return DWORD(-1);
      }
      if (s->pos >= s->length) {
        SetError(BASS_ERROR_ENDED);
        return DWORD(-1);
      }
      PlugIntoOwnMixer(s);
      m = s->own_mixer;
    }
  }
  PullGuard guard(*m);
  if (!guard.Owned()) {
    SetError(BASS_ERROR_BUSY);
    return DWORD(-1);
  }
  EngineLock lk(EngineMutex());
  if (m->freed) {
    SetError(BASS_ERROR_HANDLE);
    return DWORD(-1);
  }
  const bool as_float = (m->flags & BASS_SAMPLE_FLOAT) != 0;
  const int fb = as_float ? 8 : 4;
  const std::int64_t want = std::int64_t(length / DWORD(fb));
  auto* out = static_cast<unsigned char*>(buffer);
  if (PlainPull16(*m) && want > 0) {
    // Kept alive while the decoder runs without the engine lock.
    const std::shared_ptr<Stream> s = m->sources[0];
    const std::int64_t got = ReadSource16(s, static_cast<std::int16_t*>(buffer), want, lk);
    m->position += got;
    m->produced += got;
    if (got == 0) {
      SetError(BASS_ERROR_ENDED);
      return DWORD(-1);
    }
    SetError(BASS_OK);
    return DWORD(got * fb);
  }
  std::vector<float> block;
  std::int64_t done = 0;
  while (done < want) {
    std::int64_t n = std::min<std::int64_t>(want - done, 4096);
    block.resize(size_t(2 * n));
    std::int64_t got = RenderMixer(*m, block.data(), n, lk);
    ToOutput(block.data(), got, as_float, out + done * fb);
    // A decoding channel's encoders may hold its puller back (a render must
    // lose nothing), but never while the engine is locked.
    if (auto encoders = EncodersOf(*m); !encoders.empty()) {
      lk.unlock();
      FeedEncoders(encoders, block.data(), got, true);
      lk.lock();
    }
    done += got;
    if (got < n) break;
  }
  if (done == 0 && want > 0) {
    SetError(m->freed ? BASS_ERROR_HANDLE : BASS_ERROR_ENDED);
    return DWORD(-1);
  }
  SetError(BASS_OK);
  return DWORD(done * fb);
}

}  // namespace audio_engine
