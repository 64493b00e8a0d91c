// Tempo detection. One tempo over the range is assumed, with a hit on most
// beats or a figure that repeats every beat or two. Autocorrelation alone
// resolves the period only to a fraction of an envelope step; the
// straight-line fit over every beat of the range brings the error down to a
// few thousandths of a BPM.
#include "platform/audio/bpm_detection.h"

#include <aubio/aubio.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
constexpr unsigned kHop = 256;      // envelope step: 5.8 ms at 44.1 kHz
// Below this, the envelope repeats too little for a tempo: white noise
// scores about 0.03, songs with a hit on every beat 0.85 and more.
constexpr double kLeastPeriodicity = 0.2;
// A played song (hits a few milliseconds off the grid, dense fills, a
// figure that repeats by the half bar) repeats less exactly, beat for beat;
// its envelope, each hit given a couple of steps' play, still repeats after
// one beat and two, or two and four, by this much (0.15 and more), where
// noise stays below 0.1 once the range holds kLooseBeats beats. Over fewer
// beats noise matches that well by chance.
constexpr double kLeastLooseRepetition = 0.13;
constexpr double kLooseBeats = 32;
// How far from an autocorrelation peak the beat period is looked for.
constexpr double kPeriodSpread = 0.04;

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

// SpectralRise: the summed rise of the compressed magnitudes
// 0.5 LogCompress(1 + 1e6 x) (about log(1 + 1000 m) for a magnitude m, from
// its square x) from `prev` to `now`, bin by bin; `prev` takes the new
// values. Four bins at a time where the machine has SSE2, with the same
// arithmetic on each bin.
float SpectralRise(const float* now, float* prev, std::size_t bins) {
  std::size_t k = 0;
  float rise = 0;
#if defined(__SSE2__)
  const __m128i exp_mask = _mm_set1_epi32(255), bias = _mm_set1_epi32(127);
  const __m128i mant_mask = _mm_set1_epi32(0x7FFFFF), one_bits = _mm_set1_epi32(0x3F800000);
  const __m128 one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(1e6f), half = _mm_set1_ps(0.5f);
  const __m128 c2 = _mm_set1_ps(-0.34484843f), c1 = _mm_set1_ps(2.02466578f), c0 = _mm_set1_ps(0.67487759f);
  const __m128 ln2 = _mm_set1_ps(0.69314718f), zero = _mm_setzero_ps();
  __m128 sum = zero;
  for (; k + 4 <= bins; k += 4) {
    const __m128 x = _mm_add_ps(one, _mm_mul_ps(scale, _mm_loadu_ps(now + k)));
    const __m128i bits = _mm_castps_si128(x);
    const __m128 exponent = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_and_si128(_mm_srli_epi32(bits, 23), exp_mask), bias));
    const __m128 m = _mm_castsi128_ps(_mm_or_si128(_mm_and_si128(bits, mant_mask), one_bits));
    const __m128 log2m = _mm_sub_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c2, m), c1), m), c0);
    const __m128 v = _mm_mul_ps(half, _mm_mul_ps(_mm_add_ps(exponent, log2m), ln2));
    sum = _mm_add_ps(sum, _mm_max_ps(zero, _mm_sub_ps(v, _mm_loadu_ps(prev + k))));
    _mm_storeu_ps(prev + k, v);
  }
  float lanes[4];
  _mm_storeu_ps(lanes, sum);
  rise = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
#endif
  for (; k < bins; ++k) {
    const float v = 0.5f * LogCompress(1.0f + 1e6f * now[k]);
    rise += std::max(0.0f, v - prev[k]);
    prev[k] = v;
  }
  return rise;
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
    const std::size_t silent = end < kWindow ? kWindow - end : 0;
    std::fill(in->data, in->data + silent, 0.0f);
    const float* from = mono + (end - kWindow + silent);
    for (std::size_t i = silent; i < kWindow; ++i) in->data[i] = from[i - silent] * hann[i];
    aubio_fft_do_complex(fft.get(), in.get(), spec.get());
    const float* c = spec->data;  // r0 r1 .. r(N/2) i(N/2-1) .. i1
    now[0] = c[0] * c[0];
    now[bins - 1] = c[kWindow / 2] * c[kWindow / 2];
    for (std::size_t k = 1; k + 1 < bins; ++k) now[k] = c[k] * c[k] + c[kWindow - k] * c[kWindow - k];
    flux.push_back(SpectralRise(now.data(), prev.data(), bins));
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

// Autocorrelation peaks: the local maxima of r between lo and hi, strongest
// first, at most `count`.
std::vector<std::size_t> StrongestPeaks(const std::vector<double>& r, std::size_t lo, std::size_t hi,
                                        std::size_t count) {
  std::vector<std::size_t> peaks;
  for (std::size_t lag = lo; lag <= hi; ++lag)
    if (r[lag] > 0 && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) peaks.push_back(lag);
  std::sort(peaks.begin(), peaks.end(), [&](std::size_t a, std::size_t b) { return r[a] > r[b]; });
  if (peaks.size() > count) peaks.resize(count);
  return peaks;
}

// MeanRepetition: the mean of `periodicity` (one value per whole lag,
// linearly interpolated between) at every whole multiple of `period` that it
// holds.
double MeanRepetition(const std::vector<double>& periodicity, double period) {
  double sum = 0;
  int k = 1;
  for (; double(k) * period < double(periodicity.size() - 1); ++k) sum += At(periodicity, double(k) * period);
  return k > 1 ? sum / (k - 1) : 0;
}

// FinePeriod: the period within kPeriodSpread of `lag` after whose every
// whole multiple (up to half the range) the envelope repeats best on
// average. A single short lag is a poor guide: hits a little off the grid
// and dense fills split its peak, and a syncopated figure repeats after two
// or four beats rather than one; the long multiples agree only at the true
// period, and pin it to a small fraction of a step.
double FinePeriod(const std::vector<double>& periodicity, double lag) {
  const double multiples = std::floor(double(periodicity.size() - 1) / lag);
  if (multiples < 1) return lag;
  const double step = 0.25 / multiples;  // the last multiple moves a quarter step
  double best = lag, best_mean = -1e300;
  for (double p = lag * (1 - kPeriodSpread); p <= lag * (1 + kPeriodSpread); p += step) {
    const double m = MeanRepetition(periodicity, p);
    if (m > best_mean) best_mean = m, best = p;
  }
  return best;
}

// CombFit: how well a click on every period, at its best phase, fits the
// envelope over the whole range: the mean onset strength under the clicks
// above the mean of the envelope, times the square root of the number of
// clicks (a detection statistic: a slower comb at a bar's accents has fewer
// clicks, a faster one between the beats collects weak ones). `near` is the
// envelope's maximum within a few steps of each point, so that a click a
// little off its hit still counts.
double CombFit(const std::vector<double>& near, double near_mean, double period) {
  const double n = double(near.size());
  double best = -1e300;
  for (double phase = 0; phase < period; phase += 1) {
    double sum = 0;
    int clicks = 0;
    for (double t = phase; t < n - 0.5; t += period, ++clicks) sum += near[std::size_t(std::lround(t))];
    if (clicks == 0) continue;
    best = std::max(best, (sum / clicks - near_mean) * std::sqrt(double(clicks)));
  }
  return best;
}

// Line of beats for a period: the phase where a comb collects the most onset
// strength, then the fit, twice: a wide search for every beat, then a narrow
// one around the fitted line.
Line BeatLine(const std::vector<double>& e, double period) {
  Line line;
  line.period = period;
  double best_sum = -1;
  for (double phase = 0; phase < period; phase += 0.5) {
    double sum = 0;
    for (double t = phase; t < double(e.size()); t += period) sum += At(e, t);
    if (sum > best_sum) best_sum = sum, line.start = phase;
  }
  for (double reach : {period / 8, period / 16}) {
    const Line fit = FitBeats(e, line, reach);
    if (!fit.ok) return fit;
    line = fit;
  }
  line.ok = true;
  return line;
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
  double mean = 0;
  for (double v : e) mean += v;
  mean /= double(e.size());
  if (!(r0 - mean * mean > 0)) return 0;  // silence: an envelope without a rise
  // Periodicity of each lag up to half the range: its autocorrelation above
  // that of a patternless envelope of the same mean (noise scores near 0, a
  // beat near 1).
  std::vector<double> periodicity(e.size() / 2 + 1);
  for (std::size_t lag = 0; lag < periodicity.size(); ++lag)
    periodicity[lag] = (Autocorrelation(e, lag) - mean * mean) / (r0 - mean * mean);

  // Candidates: the strongest autocorrelation peaks and the periods that a
  // beat is often mistaken for from them (a bar of three or four, a dotted
  // beat, half and double), each refined to its own period.
  std::vector<double> candidates;
  for (std::size_t peak : StrongestPeaks(periodicity, lag_lo, lag_hi, 4)) {
    for (double ratio : {1.0, 2.0 / 3, 3.0 / 4, 3.0 / 2, 2.0, 1.0 / 2}) {
      const double lag = double(peak) * ratio;
      if (lag < double(lag_lo) || lag > double(lag_hi)) continue;
      const double period = FinePeriod(periodicity, lag);
      if (period < double(lag_lo) - 1 || period > double(lag_hi) + 1) continue;
      if (std::none_of(candidates.begin(), candidates.end(),
                       [&](double c) { return std::abs(c - period) < 0.01 * period; }))
        candidates.push_back(period);
    }
  }

  // The beat level: the candidate whose comb fits the whole range best; a
  // candidate without a steady beat under it, or whose beats cannot be
  // fitted, gives way to the next. `near` lets each hit be a couple of
  // steps off the grid, as played ones are.
  const std::size_t reach = 2;
  std::vector<double> near(e.size());
  double near_mean = 0;
  for (std::size_t i = 0; i < e.size(); ++i) {
    const std::size_t a = i >= reach ? i - reach : 0, b = std::min(e.size() - 1, i + reach);
    near[i] = *std::max_element(e.begin() + std::ptrdiff_t(a), e.begin() + std::ptrdiff_t(b) + 1);
    near_mean += near[i];
  }
  near_mean /= double(e.size());
  const double near_r0 = Autocorrelation(near, 0);
  auto loose_periodicity = [&](double lag) {
    const double r = Autocorrelation(near, std::size_t(std::lround(lag)));
    return (r - near_mean * near_mean) / (near_r0 - near_mean * near_mean);
  };
  auto steady = [&](double period) {
    if (periodicity[std::size_t(std::lround(period))] >= kLeastPeriodicity) return true;
    if (double(e.size()) < kLooseBeats * period) return false;
    for (double beats : {1.0, 2.0}) {
      if (2 * beats * period > double(e.size()) / 2) break;
      if (std::min(loose_periodicity(beats * period), loose_periodicity(2 * beats * period)) >= kLeastLooseRepetition)
        return true;
    }
    return false;
  };
  std::vector<std::pair<double, double>> ranked;  // fit, period
  for (double period : candidates) ranked.emplace_back(CombFit(near, near_mean, period), period);
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [fit, period] : ranked) {
    if (!steady(period)) continue;
    const Line line = BeatLine(e, period);
    if (!line.ok) continue;
    const double bpm = 60 * fr / line.period;
    if (bpm >= min_bpm * 0.99 && bpm <= max_bpm * 1.01) return bpm;
  }
  return 0;
}

}  // namespace audio_engine
