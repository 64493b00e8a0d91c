#include "platform/audio/source_render.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/sample_convert.h"

namespace audio_engine {

namespace {

constexpr std::int64_t kDecodeBlock = 4096;
constexpr std::int64_t kTrimSlack = 16384;

std::int64_t WindowEnd(const Stream& s) { return s.window_start + std::int64_t(s.window.size() / 2); }

// TrimWindow: drops the frames consumed long ago (before pos - 1).
void TrimWindow(Stream& s) {
  std::int64_t keep_from = s.pos - 1;
  if (keep_from - s.window_start > kTrimSlack) {
    s.window.erase(s.window.begin(), s.window.begin() + 2 * (keep_from - s.window_start));
    s.window_start = keep_from;
  }
}

// PadWindow: the window, already holding every decodable frame up to
// `last`, reaches `last` with silence where the file or its decoder has
// ended; frames consumed long ago are dropped.
void PadWindow(Stream& s, std::int64_t last) {
  TrimWindow(s);
  assert(!NeedsDecoding(s, last));
  const std::int64_t end = WindowEnd(s);
  if (end <= last) s.window.resize(s.window.size() + size_t(2 * (last + 1 - end)), 0.0f);
}

// MoveDecoder: the decoder stands on `from`, having followed every seek up
// to `seeks`; false when it cannot be moved there. decoder_mutex held.
bool MoveDecoder(Stream& s, std::int64_t from, std::uint64_t seeks) {
  if (s.decoder_at == from && s.decoder_seeks == seeks) return true;
  s.decoder_seeks = seeks;
  s.decoder_at = s.decoder->Seek(from) ? from : -1;
  return s.decoder_at == from;
}

// DecodeAt: up to `frames` frames of the file from `from` into `out`, without
// the engine lock; -1 when the decoder cannot be moved there.
std::int64_t DecodeAt(Stream& s, std::int64_t from, std::uint64_t seeks, float* out, std::int64_t frames) {
  std::lock_guard<std::mutex> lock(s.decoder_mutex);
  if (!MoveDecoder(s, from, seeks)) return -1;
  const std::int64_t got = std::max<std::int64_t>(0, s.decoder->Read(out, frames));
  s.decoder_at += got;
  return got;
}

// DecodeAt16: DecodeAt as 16-bit samples (FloatToInt16 of the float frames),
// straight from a decoder that makes them itself; `last` gets the last frame
// read as floats.
std::int64_t DecodeAt16(Stream& s, std::int64_t from, std::uint64_t seeks, std::int16_t* out, std::int64_t frames,
                        float last[2]) {
  std::lock_guard<std::mutex> lock(s.decoder_mutex);
  if (!MoveDecoder(s, from, seeks)) return -1;
  std::int64_t got = 0;
  if (s.decoder->int16) {
    got = std::max<std::int64_t>(0, s.decoder->Read16(out, frames));
    if (got > 0) Int16ToFloat(out + 2 * (got - 1), last, 2);
  } else {
    std::vector<float> block(std::size_t(2 * std::min(frames, kDecodeBlock)));
    while (got < frames) {
      const std::int64_t n = std::min(frames - got, kDecodeBlock);
      const std::int64_t r = std::max<std::int64_t>(0, s.decoder->Read(block.data(), n));
      FloatToInt16(block.data(), out + 2 * got, std::size_t(2 * r));
      if (r > 0) std::copy_n(block.data() + 2 * (r - 1), 2, last);
      got += r;
      if (r < n) break;
    }
  }
  s.decoder_at += got;
  return got;
}

std::int64_t StepFor(const Stream& s, const Mixer& m, float rate) {
  if (m.hidden_for == &s && (s.flags & BASS_STREAM_DECODE)) return std::int64_t(m.rate) * kPhaseScale;
  double hz = rate > 0 ? double(rate) : double(s.rate);
  return std::max<std::int64_t>(1, std::llround(hz * kPhaseScale));
}

}  // namespace

void SeekSource(Stream& s, std::int64_t frame) {
  frame = std::clamp<std::int64_t>(frame, 0, s.length);
  s.pos = frame;
  s.frac = 0;
  s.consumed = frame - 1;
  s.window.clear();
  s.decoder_exhausted = false;
  std::int64_t first = std::max<std::int64_t>(frame - 1, 0);
  if (frame == 0) {
    // One frame of silence before the start keeps the kernel's window whole.
    s.window_start = -1;
    s.window.assign(2, 0.0f);
  } else {
    s.window_start = first;
  }
  s.decoded_to = first;
  ++s.seeks;
}

std::int64_t SourceStep(const Stream& s, const Mixer& m) { return StepFor(s, m, s.freq.value); }

std::int64_t FramesUntil(const Stream& s, const Mixer& m, std::int64_t target) {
  const std::int64_t den = std::int64_t(m.rate) * kPhaseScale;
  const std::int64_t step = SourceStep(s, m);
  // first j with pos*den + frac + j*step >= target*den. A target further
  // ahead than kFarAhead (a sync far past the end of any file) lies past every
  // block a caller renders: it counts as that far, so the product stays
  // within 64 bits.
  constexpr std::int64_t kFarAhead = std::int64_t{1} << 30;
  std::int64_t need = std::min(target - s.pos, kFarAhead) * den - s.frac;
  if (need <= 0) return 0;
  return (need + step - 1) / step;
}

std::int64_t LastFrameRead(const Stream& s, const Mixer& m, std::int64_t frames) {
  const std::int64_t den = std::int64_t(m.rate) * kPhaseScale;
  // Two past the last consumed position. A rate slide is rendered one frame
  // at a time by the caller.
  return s.pos + (s.frac + (std::max<std::int64_t>(frames, 1) - 1) * SourceStep(s, m)) / den + 2;
}

bool NeedsDecoding(const Stream& s, std::int64_t last) {
  const std::int64_t end = WindowEnd(s);
  return end <= last && s.decoder && !s.decoder_exhausted && s.decoded_to == end && end < s.length;
}

void DecodeAhead(const std::shared_ptr<Stream>& sp, std::int64_t last, EngineLock& lk) {
  Stream& s = *sp;
  // The decoding thread's block, appended to the window under the lock.
  thread_local std::vector<float> block;
  while (!s.freed && NeedsDecoding(s, last)) {
    TrimWindow(s);
    const std::int64_t from = WindowEnd(s);
    std::int64_t want = std::min(kDecodeBlock, s.length - from);
    want = std::max(want, std::min(last + 1 - from, s.length - from));
    const std::uint64_t seeks = s.seeks;
    block.resize(std::size_t(2 * want));
    lk.unlock();
    const std::int64_t got = DecodeAt(s, from, seeks, block.data(), want);
    lk.lock();
    // Moved meanwhile (a seek, another reader): the window is looked at again.
    if (s.seeks != seeks || WindowEnd(s) != from || s.decoded_to != from || s.decoder_exhausted) continue;
    if (got < 0) {
      s.decoder_exhausted = true;  // no seek there: silence from here on
      continue;
    }
    s.window.insert(s.window.end(), block.begin(), block.begin() + 2 * got);
    s.decoded_to = from + got;
    if (got < want) s.decoder_exhausted = true;
  }
}

void RenderSource(Stream& s, const Mixer& m, float* out, std::int64_t frames) {
  if (frames <= 0) return;
  const std::int64_t den = std::int64_t(m.rate) * kPhaseScale;
  const bool sliding = s.freq.Sliding() && !(m.hidden_for == &s && (s.flags & BASS_STREAM_DECODE));
  std::int64_t step = SourceStep(s, m);
  PadWindow(s, LastFrameRead(s, m, frames));
  std::int64_t pos = s.pos, frac = s.frac;
  if (!sliding && frac == 0 && step == den) {
    std::memcpy(out, s.window.data() + 2 * (pos - s.window_start), size_t(frames) * 2 * sizeof(float));
    s.consumed = pos + frames - 1;
    s.pos = pos + frames;
    return;
  }
  const float* w = s.window.data();
  const std::int64_t ws = s.window_start;
  const double inv_den = 1.0 / double(den);
  for (std::int64_t i = 0; i < frames; ++i) {
    if (sliding) step = StepFor(s, m, s.freq.Step());
    const float* x = w + 2 * (pos - ws);  // x[0..1] = frame pos
    if (frac == 0) {
      out[2 * i] = x[0];
      out[2 * i + 1] = x[1];
    } else {
      const float t = float(double(frac) * inv_den);
      for (int ch = 0; ch < 2; ++ch) {
        const float xm1 = x[ch - 2], x0 = x[ch], x1 = x[ch + 2], x2 = x[ch + 4];
        const float c1 = 0.5f * (x1 - xm1);
        const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
        const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
        out[2 * i + ch] = ((c3 * t + c2) * t + c1) * t + x0;
      }
    }
    s.consumed = pos;
    frac += step;
    pos += frac / den;
    frac %= den;
  }
  s.pos = pos;
  s.frac = frac;
}

std::int64_t ReadSource16(const std::shared_ptr<Stream>& sp, std::int16_t* out, std::int64_t frames, EngineLock& lk) {
  Stream& s = *sp;
  assert(s.frac == 0);
  // After a seek the decoder stands on the frame before the position (the
  // resampler's history): the window takes that one and a block after it.
  if (s.decoded_to < s.pos) DecodeAhead(sp, s.pos, lk);
  const std::int64_t pos = s.pos;
  frames = std::clamp<std::int64_t>(s.length - pos, 0, frames);
  if (frames == 0) return 0;
  const std::int64_t end = pos + frames;
  // Frames the window already holds.
  std::int64_t done = std::clamp<std::int64_t>(WindowEnd(s) - pos, 0, frames);
  if (done > 0) FloatToInt16(s.window.data() + 2 * (pos - s.window_start), out, std::size_t(2 * done));
  if (done == frames) {
    s.consumed = end - 1;
    s.pos = end;
    return frames;
  }
  // The rest from the decoder, as far as it goes; silence after that, as the
  // window would hold.
  float last[2] = {0.0f, 0.0f};
  const std::int64_t from = pos + done;
  if (s.decoder && !s.decoder_exhausted && s.decoded_to == from) {
    const std::int64_t want = frames - done;
    const std::uint64_t seeks = s.seeks;
    lk.unlock();
    const std::int64_t read = DecodeAt16(s, from, seeks, out + 2 * done, want, last);
    lk.lock();
    const std::int64_t got = std::max<std::int64_t>(0, read);
    if (s.seeks != seeks || s.pos != pos || s.decoded_to != from) {
      // Moved meanwhile: these are the frames from before the move, and the
      // stream stays where it was moved to.
      std::fill(out + 2 * (done + got), out + 2 * frames, std::int16_t{0});
      return frames;
    }
    s.decoded_to += got;
    if (got < want) {
      s.decoder_exhausted = true;
      last[0] = last[1] = 0.0f;
    }
    done += got;
  }
  std::fill(out + 2 * done, out + 2 * frames, std::int16_t{0});
  // The window keeps only the last frame consumed: the resampler's history.
  s.window.assign(last, last + 2);
  s.window_start = end - 1;
  s.consumed = end - 1;
  s.pos = end;
  return frames;
}

}  // namespace audio_engine
