// The numbers of beat matching.
#include "player/mix/transition_rates.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "common/time_text.h"
#include "platform/audio/audio_api.h"

int64_t SaneRate(int64_t rate) {
  // Zero or a negative number means no rate was given. Any other value is clamped: 100000 becomes
  // 88200 and 10000 becomes 22050.
  if (rate <= 0) return kAudioPlaybackRate;
  return std::clamp(rate, kMinPlaybackRate, kMaxPlaybackRate);
}

double GridField(std::string_view grid, int64_t n) {
  if (n < 1) return 0;
  size_t start = 0;
  // Skips n-1 line feeds. For field 3 of "1.0\n1.5\n2.0", start ends just after the second feed
  // and the result is 2.0. A grid with fewer fields gives 0.
  for (int64_t i = 1; i < n; ++i) {
    const size_t nl = grid.find('\n', start);
    if (nl == std::string_view::npos) return 0;
    start = nl + 1;
  }
  const size_t nl = grid.find('\n', start);
  // The last field has no line feed after it, so its text runs to the end of the grid.
  return ParseDecimal(grid.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
}

double EvenBreakInterval(const SongRecord& song) {
  // The break lasts 32 beats, counting its loop as often as it repeats.
  double markers = song.breakend - song.breakstart;
  if (!song.breakloopstart.empty() && !song.breakloopend.empty()) {
    markers += song.breaklooprepeat * (ParseTime(song.breakloopend) - ParseTime(song.breakloopstart));
  }
  // A break of 16 seconds with no loop gives 16 / 32 = 0.5 seconds per beat.
  if (markers > 0) return markers / 32;
  const double span = GridField(song.breakbeatgrid, 32) - GridField(song.breakbeatgrid, 1);
  return span > 0 ? span / 31 : 0;
}

int64_t BeatStepRate(double currentInterval, double nextInterval, int64_t baseRate) {
  // The negated tests also turn away NaN intervals.
  if (!(currentInterval > 0) || !(nextInterval > 0)) return 0;
  // A current interval of 0.5, a next interval of 0.6 and a base rate of 44100 give 52920.
  const double rate = std::nearbyint(nextInterval / currentInterval * static_cast<double>(baseRate));
  // An infinite or enormous quotient goes straight to the maximum, before a conversion to int64
  // that could not hold it.
  if (!(rate < 1e12)) return kMaxPlaybackRate;
  return SaneRate(static_cast<int64_t>(rate));
}
