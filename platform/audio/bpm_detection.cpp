// Tempo detection. Steady dance music is assumed: one tempo over the range,
// a percussive hit on most beats. Autocorrelation alone resolves the period
// only to a fraction of an envelope step; the straight-line fit over every
// beat of the range brings the error down to a few thousandths of a BPM.
#include "platform/audio/bpm_detection.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace audio_engine {

namespace {

constexpr unsigned kWindow = 1024;  // spectrum frame
constexpr unsigned kHop = 128;      // envelope step: 2.9 ms at 44.1 kHz
// Below this, the envelope repeats too little for a tempo: white noise
// scores about 0.03, songs with a hit on every beat 0.85 and more.
constexpr double kLeastPeriodicity = 0.2;

// LogCompress: about ln(x) for x >= 1 (within 0.01), from the float's exponent
// and a short polynomial on its mantissa; the envelope needs a compressive
// curve, not an exact logarithm, and this runs for every bin of every hop.
inline float LogCompress(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const float exponent = float(int((bits >> 23) & 255) - 127);
  bits = (bits & 0x7FFFFFu) | 0x3F800000u;
  float m;
  std::memcpy(&m, &bits, sizeof m);
  const float log2m = (-0.34484843f * m + 2.02466578f) * m - 0.67487759f;
  return (exponent + log2m) * 0.69314718f;
}

// The FFT library's plans are made and destroyed under one lock: its planner
// is not thread-safe, while running a plan is.
std::mutex& FftPlanMutex() {
  static std::mutex m;
  return m;
}
struct FftFree {
  void operator()(aubio_fft_t* p) const {
    std::lock_guard<std::mutex> lock(FftPlanMutex());
    del_aubio_fft(p);
  }
};
aubio_fft_t* NewFft(unsigned size) {
  std::lock_guard<std::mutex> lock(FftPlanMutex());
  return new_aubio_fft(size);
}
struct FvecFree {
  void operator()(fvec_t* v) const { del_fvec(v); }
};

// OnsetEnvelope: per hop, the summed rise of the log-compressed magnitude
// spectrum (spectral flux) of the last kWindow samples, Hann-windowed, less
// its local mean over half a second, floored at 0. Log compression keeps loud
// kicks from drowning the other hits. Only magnitudes are needed, so the
// spectrum is taken as real and imaginary parts (no phases).
std::vector<double> OnsetEnvelope(const float* mono, std::size_t frames, double hops_per_second) {
  std::unique_ptr<aubio_fft_t, FftFree> fft(NewFft(kWindow));
  std::unique_ptr<fvec_t, FvecFree> in(new_fvec(kWindow));
  std::unique_ptr<fvec_t, FvecFree> spec(new_fvec(kWindow));
  std::vector<double> flux;
  if (!fft || !in || !spec) return flux;
  constexpr std::size_t bins = kWindow / 2 + 1;
  std::vector<float> hann(kWindow), prev(bins, 0.0f), now(bins);
  for (unsigned i = 0; i < kWindow; ++i) hann[i] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / kWindow));
  flux.reserve(frames / kHop + 1);
  for (std::size_t end = kHop; end <= frames; end += kHop) {
    // The window ends at `end`; before the range's start it reads silence.
    for (unsigned i = 0; i < kWindow; ++i) {
      const std::ptrdiff_t at = std::ptrdiff_t(end) - std::ptrdiff_t(kWindow) + std::ptrdiff_t(i);
      in->data[i] = at >= 0 ? mono[at] * hann[i] : 0.0f;
    }
    aubio_fft_do_complex(fft.get(), in.get(), spec.get());
    const float* c = spec->data;  // r0 r1 .. r(N/2) i(N/2-1) .. i1
    now[0] = c[0] * c[0];
    now[bins - 1] = c[kWindow / 2] * c[kWindow / 2];
    for (std::size_t k = 1; k + 1 < bins; ++k) now[k] = c[k] * c[k] + c[kWindow - k] * c[kWindow - k];
    float rise = 0;
    for (std::size_t k = 0; k < bins; ++k) {
      // log(1 + 1000 m) for a magnitude m, taken from its square.
      const float m = 0.5f * LogCompress(1.0f + 1e6f * now[k]);
      rise += std::max(0.0f, m - prev[k]);
      prev[k] = m;
    }
    flux.push_back(rise);
  }
  // The first frames rise from the zeros before the range: not onsets.
  for (std::size_t i = 0; i < std::min<std::size_t>(flux.size(), kWindow / kHop); ++i) flux[i] = 0;
  const auto half = static_cast<std::ptrdiff_t>(hops_per_second / 4);
  std::vector<double> prefix(flux.size() + 1, 0.0);
  for (std::size_t i = 0; i < flux.size(); ++i) prefix[i + 1] = prefix[i] + flux[i];
  std::vector<double> env(flux.size());
  const auto n = static_cast<std::ptrdiff_t>(flux.size());
  for (std::ptrdiff_t i = 0; i < n; ++i) {
    const std::ptrdiff_t a = std::max<std::ptrdiff_t>(0, i - half), b = std::min(n, i + half + 1);
    env[i] = std::max(0.0, flux[i] - (prefix[b] - prefix[a]) / double(b - a));
  }
  return env;
}

// Autocorrelation of `e` at lag `lag`, per overlapping pair.
double Autocorrelation(const std::vector<double>& e, std::size_t lag) {
  if (lag >= e.size()) return 0;
  double s = 0;
  for (std::size_t i = 0; i + lag < e.size(); ++i) s += e[i] * e[i + lag];
  return s / double(e.size() - lag);
}

// PeakOffset: the fractional offset (-0.5..0.5) of a parabola's top through
// three neighbouring values with the middle one highest.
double PeakOffset(double left, double mid, double right) {
  const double d = left - 2 * mid + right;
  return d < 0 ? std::clamp(0.5 * (left - right) / d, -0.5, 0.5) : 0.0;
}

// RefinedPeak: the lag with the highest autocorrelation within `radius` of
// `around`, with its fractional top.
double RefinedPeak(const std::vector<double>& e, double around, int radius) {
  const auto lo = static_cast<std::ptrdiff_t>(std::floor(around)) - radius;
  std::ptrdiff_t best = -1;
  double best_r = -1;
  for (std::ptrdiff_t lag = std::max<std::ptrdiff_t>(1, lo); lag <= lo + 2 * radius + 1; ++lag) {
    const double r = Autocorrelation(e, std::size_t(lag));
    if (r > best_r) best_r = r, best = lag;
  }
  if (best < 2) return around;
  return double(best) + PeakOffset(Autocorrelation(e, std::size_t(best - 1)), best_r,
                                   Autocorrelation(e, std::size_t(best + 1)));
}

// At: `e` at a fractional index, linearly interpolated; 0 outside.
double At(const std::vector<double>& e, double x) {
  if (x < 0 || x >= double(e.size() - 1)) return 0;
  const auto i = std::size_t(x);
  const double f = x - double(i);
  return e[i] * (1 - f) + e[i + 1] * f;
}

struct Line {
  double start = 0, period = 0;
  bool ok = false;
};

// FitBeats: beat times near start + j * period, each the envelope's top
// within `reach` hops of its prediction; beats whose top is weak (a stretch
// without hits) are left out. Returns the least-squares line through the rest.
Line FitBeats(const std::vector<double>& e, Line guess, double reach) {
  struct Beat {
    double j, t, v;
  };
  std::vector<Beat> beats;
  const double n = double(e.size());
  for (double j = std::ceil((reach + 1 - guess.start) / guess.period);; ++j) {
    const double t = guess.start + j * guess.period;
    if (t + reach + 1 >= n) break;
    const auto a = std::size_t(std::ceil(t - reach)), b = std::size_t(std::floor(t + reach));
    std::size_t top = a;
    for (std::size_t i = a; i <= b; ++i)
      if (e[i] > e[top]) top = i;
    if (top == 0 || top + 1 >= e.size() || e[top] <= 0) continue;
    beats.push_back({j, double(top) + PeakOffset(e[top - 1], e[top], e[top + 1]), e[top]});
  }
  Line fit;
  if (beats.size() < 8) return fit;
  std::vector<double> v;
  for (const Beat& b : beats) v.push_back(b.v);
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  const double floor_v = 0.3 * v[v.size() / 2];
  std::erase_if(beats, [&](const Beat& b) { return b.v < floor_v; });
  if (beats.size() < 8) return fit;
  double sj = 0, st = 0;
  for (const Beat& b : beats) sj += b.j, st += b.t;
  const double mj = sj / double(beats.size()), mt = st / double(beats.size());
  double sjj = 0, sjt = 0;
  for (const Beat& b : beats) sjj += (b.j - mj) * (b.j - mj), sjt += (b.j - mj) * (b.t - mt);
  if (sjj <= 0) return fit;
  fit.period = sjt / sjj;
  fit.start = mt - fit.period * mj;
  fit.ok = fit.period > 0;
  return fit;
}

}  // namespace

double DetectBpm(const float* mono, std::size_t frames, int rate, double min_bpm, double max_bpm) {
  if (!mono || rate <= 0 || !(min_bpm > 0) || !(max_bpm > min_bpm)) return 0;
  const double fr = double(rate) / kHop;
  const std::vector<double> e = OnsetEnvelope(mono, frames, fr);
  const auto lag_lo = std::size_t(std::max(2.0, std::floor(60 * fr / max_bpm)));
  const auto lag_hi = std::size_t(std::ceil(60 * fr / min_bpm));
  if (e.size() < 4 * lag_hi) return 0;  // not even four beats at the slowest tempo
  const double r0 = Autocorrelation(e, 0);
  if (!(r0 > 0)) return 0;

  // The period: the strongest autocorrelation peak in the range, then the
  // shortest of its divisors that is almost as strong (a hit on every beat
  // repeats at two and four beats just as well).
  std::vector<double> r(lag_hi + 2, 0.0);
  for (std::size_t lag = lag_lo - 1; lag <= lag_hi + 1; ++lag) r[lag] = Autocorrelation(e, lag);
  std::size_t best = 0;
  for (std::size_t lag = lag_lo; lag <= lag_hi; ++lag)
    if (r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1] && (best == 0 || r[lag] > r[best])) best = lag;
  // Periodicity: the peak's autocorrelation above that of a patternless
  // envelope of the same mean (noise scores near 0, a beat near 1).
  double mean = 0;
  for (double v : e) mean += v;
  mean /= double(e.size());
  const double periodicity = best == 0 ? 0 : (r[best] - mean * mean) / (r0 - mean * mean);
  if (best == 0 || !(periodicity >= kLeastPeriodicity)) return 0;
  for (bool halved = true; halved;) {
    halved = false;
    const double half = double(best) / 2;
    if (half < double(lag_lo)) break;
    const double p = RefinedPeak(e, half, 2);
    if (Autocorrelation(e, std::size_t(std::lround(p))) >= 0.8 * r[best]) {
      best = std::size_t(std::lround(p));
      halved = true;
    }
  }
  double period = RefinedPeak(e, double(best), 1);

  // Longer lags resolve the period more finely: the peak near k periods,
  // doubling k while k periods fit in half the range.
  for (int k = 2; k * period < double(e.size()) / 2; k *= 2) period = RefinedPeak(e, k * period, 3) / k;

  // Phase: where a comb of the period collects the most onset strength.
  Line line;
  line.period = period;
  double best_sum = -1;
  for (double phase = 0; phase < period; phase += 0.5) {
    double sum = 0;
    for (double t = phase; t < double(e.size()); t += period) sum += At(e, t);
    if (sum > best_sum) best_sum = sum, line.start = phase;
  }
  line.ok = true;

  // The fit, twice: a wide search for every beat, then a narrow one around
  // the fitted line.
  for (double reach : {period / 8, period / 16}) {
    const Line fit = FitBeats(e, line, reach);
    if (!fit.ok) return 0;
    line = fit;
  }
  const double bpm = 60 * fr / line.period;
  return bpm >= min_bpm * 0.99 && bpm <= max_bpm * 1.01 ? bpm : 0;
}

}  // namespace audio_engine
