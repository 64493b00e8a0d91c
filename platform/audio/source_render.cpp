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

// EnsureWindow: the window holds every frame up to `last` (beyond the end as
// zeros) and, when long consumed, drops frames before pos - 1.
void EnsureWindow(Stream& s, std::int64_t last) {
  std::int64_t keep_from = s.pos - 1;
  if (keep_from - s.window_start > kTrimSlack) {
    s.window.erase(s.window.begin(), s.window.begin() + 2 * (keep_from - s.window_start));
    s.window_start = keep_from;
  }
  while (WindowEnd(s) <= last) {
    std::int64_t end = WindowEnd(s);
    if (!s.decoder_exhausted && s.decoder && s.decoded_to == end && end < s.length) {
      std::int64_t want = std::min(kDecodeBlock, s.length - end);
      want = std::max(want, std::min(last + 1 - end, s.length - end));
      size_t old = s.window.size();
      s.window.resize(old + size_t(2 * want));
      std::int64_t got = s.decoder->Read(s.window.data() + old, want);
      if (got < 0) got = 0;
      s.window.resize(old + size_t(2 * got));
      s.decoded_to += got;
      if (got < want) s.decoder_exhausted = true;
    } else {
      s.window.resize(s.window.size() + size_t(2 * (last + 1 - end)), 0.0f);
    }
  }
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
  if (s.decoder && !s.decoder->Seek(first)) s.decoder_exhausted = true;
  s.decoded_to = first;
}

std::int64_t SourceStep(const Stream& s, const Mixer& m) { return StepFor(s, m, s.freq.value); }

std::int64_t FramesUntil(const Stream& s, const Mixer& m, std::int64_t target) {
  const std::int64_t den = std::int64_t(m.rate) * kPhaseScale;
  const std::int64_t step = SourceStep(s, m);
  // first j with pos*den + frac + j*step >= target*den
  std::int64_t need = (target - s.pos) * den - s.frac;
  if (need <= 0) return 0;
  return (need + step - 1) / step;
}

void RenderSource(Stream& s, const Mixer& m, float* out, std::int64_t frames) {
  if (frames <= 0) return;
  const std::int64_t den = std::int64_t(m.rate) * kPhaseScale;
  const bool sliding = s.freq.Sliding() && !(m.hidden_for == &s && (s.flags & BASS_STREAM_DECODE));
  std::int64_t step = SourceStep(s, m);
  // Last frame the kernel reads: two past the last consumed position. A rate
  // slide is rendered one frame at a time by the caller.
  std::int64_t last = s.pos + (s.frac + (frames - 1) * step) / den + 2;
  EnsureWindow(s, last);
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

std::int64_t ReadSource16(Stream& s, std::int16_t* out, std::int64_t frames) {
  assert(s.frac == 0);
  frames = std::clamp<std::int64_t>(s.length - s.pos, 0, frames);
  if (frames == 0) return 0;
  const std::int64_t end = s.pos + frames;
  // After a seek the decoder stands on the frame before the position (the
  // resampler's history): the window takes that one and a block after it.
  if (s.decoded_to < s.pos) EnsureWindow(s, s.pos);
  // Frames the window already holds.
  std::int64_t done = std::clamp<std::int64_t>(WindowEnd(s) - s.pos, 0, frames);
  if (done > 0) FloatToInt16(s.window.data() + 2 * (s.pos - s.window_start), out, std::size_t(2 * done));
  if (done == frames) {
    s.consumed = end - 1;
    s.pos = end;
    return frames;
  }
  // The rest from the decoder, as far as it goes; silence after that, as the
  // window would hold.
  float last[2] = {0.0f, 0.0f};
  if (s.decoder && !s.decoder_exhausted && s.decoded_to == s.pos + done) {
    const std::int64_t want = frames - done;
    std::int64_t got = 0;
    if (s.decoder->int16) {
      got = std::max<std::int64_t>(0, s.decoder->Read16(out + 2 * done, want));
      if (got > 0) Int16ToFloat(out + 2 * (done + got - 1), last, 2);
    } else {
      std::vector<float> block(std::size_t(2 * std::min(want, kDecodeBlock)));
      while (got < want) {
        const std::int64_t n = std::min(want - got, kDecodeBlock);
        const std::int64_t r = std::max<std::int64_t>(0, s.decoder->Read(block.data(), n));
        FloatToInt16(block.data(), out + 2 * (done + got), std::size_t(2 * r));
        if (r > 0) std::copy_n(block.data() + 2 * (r - 1), 2, last);
        got += r;
        if (r < n) break;
      }
    }
    s.decoded_to += got;
    if (got < want) s.decoder_exhausted = true;
    if (got < want) last[0] = last[1] = 0.0f;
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
