// Click-track audio and its onset detector.
#include "click_audio.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>

// A sine burst at kClickFrequency under a raised-cosine window that starts at `start` and spans 2
// × half frames at kFixtureRate. x is measured from the window's middle, so the window is 1 there
// and 0 at both ends.
double ClickSample(double n, double start) {
  const double half = kClickHalfWidth * kFixtureRate;
  const double x = n - start - half;
  if (std::abs(x) >= half) return 0;
  const double w = 0.5 + 0.5 * std::cos(std::numbers::pi * x / half);
  return w * std::sin(2 * std::numbers::pi * kClickFrequency * x / kFixtureRate);
}

bool WriteClickTrack(const std::string& nativePath, double seconds, const std::vector<Click>& clicks,
                     const std::vector<DcSpan>& levels, int rate) {
  const auto frames = static_cast<size_t>(std::llround(seconds * rate));
  std::vector<float> pcm(frames * 2, 0.0f);
  for (const DcSpan& d : levels) {
    // Span bounds in seconds round up to frames and are clamped to 0 and the file length; at 44100
    // Hz a span from 0.5 s starts at frame 22050.
    const auto from = static_cast<size_t>(std::max(0.0, std::ceil(d.from * rate)));
    const auto to = std::min(frames, static_cast<size_t>(std::max(0.0, std::ceil(d.to * rate))));
    for (size_t i = from; i < to; ++i) pcm[i * 2 + static_cast<size_t>(d.channel)] += d.level;
  }
  // Frames of this file in frames of kFixtureRate, where ClickSample counts.
  const double scale = static_cast<double>(kFixtureRate) / rate;
  const double half = kClickHalfWidth * rate;
  for (const Click& c : clicks) {
    const double centre = c.at * rate;
    const auto first = static_cast<long>(std::ceil(centre));
    const auto last = static_cast<long>(std::floor(centre + 2 * half));
    for (long n = std::max(0L, first); n <= last && n < static_cast<long>(frames); ++n) {
      // n × scale converts this file's frame to kFixtureRate frames, so a click lasts the same
      // time at any rate.
      pcm[static_cast<size_t>(n) * 2 + static_cast<size_t>(c.channel)] +=
          static_cast<float>(c.amp * ClickSample(static_cast<double>(n) * scale, c.at * kFixtureRate));
    }
  }
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(nativePath.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  const sf_count_t written = sf_writef_float(f, pcm.data(), static_cast<sf_count_t>(frames));
  sf_close(f);
  // True only when every frame reached the file.
  return written == static_cast<sf_count_t>(frames);
}

// The click's energy is symmetric about its window's middle, half a width after the beat; played
// at `speed`, that width shrinks by the same factor.
double BeatFrame(double centroid, double speed) { return centroid - kClickHalfWidth * kFixtureRate / speed; }

std::vector<Onset> FindClicks(const std::vector<float>& pcm, int channel, double threshold) {
  std::vector<Onset> out;
  const auto frames = static_cast<long>(pcm.size() / 2);
  auto at = [&](long n) { return static_cast<double>(pcm[static_cast<size_t>(n) * 2 + static_cast<size_t>(channel)]); };
  // A resampled click is stretched by at most 2x; its window is covered by
  // `reach` frames either side of its loudest sample.
  const long reach = static_cast<long>(std::ceil(2 * kClickHalfWidth * kFixtureRate)) + 2;
  long n = 0;
  while (n < frames) {
    if (std::abs(at(n)) <= threshold) {
      ++n;
      continue;
    }
    // The run: until `reach` frames pass below the threshold.
    long last = n, peakAt = n;
    // The run grows while another loud sample comes within reach frames of the last one, and keeps
    // its loudest sample.
    for (long m = n; m < frames && m - last <= reach; ++m) {
      if (std::abs(at(m)) > threshold) last = m;
      if (std::abs(at(m)) > std::abs(at(peakAt))) peakAt = m;
    }
    double sum = 0, weighted = 0;
    // Energy-weighted centroid over reach frames either side of the peak, clipped to the buffer.
    for (long m = std::max(0L, peakAt - reach); m <= std::min(frames - 1, peakAt + reach); ++m) {
      const double e = at(m) * at(m);
      sum += e;
      weighted += e * static_cast<double>(m);
    }
    out.push_back({weighted / sum, std::abs(at(peakAt))});
    // Skip past the run's tail so one click gives one onset.
    n = last + reach + 1;
  }
  return out;
}
