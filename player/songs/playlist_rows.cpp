// Playlist rows: a song's row and the texts of its columns.
#include "player/songs/playlist_rows.h"

#include <cmath>
#include <string>

#include "common/number_text.h"
#include "common/time_text.h"
#include "platform/os/random.h"
#include "platform/os/saturated_int.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_table.h"

namespace {

// Rounds to the nearest integer, a half to the even neighbour (the default
// floating-point rounding mode, which nothing in the suite changes).
double RoundHalfEven(double x) { return std::nearbyint(x); }

// PadLeft: `s` with `fill` in front up to `width` characters.
std::string PadLeft(std::string s, size_t width, char fill) {
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s;
}

// TwoDigits: a number of 0 to 99 as two digits.
std::string TwoDigits(int64_t v) { return PadLeft(std::to_string(v), 2, '0'); }

}  // namespace

std::string FormatMinSec(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return "00:00";
  const double rounded = RoundHalfEven(seconds);
  // The cap keeps the cast to int64 in range, and % 60 drops whole hours.
  const int64_t whole = rounded > 9.0e15 ? static_cast<int64_t>(9.0e15) : static_cast<int64_t>(rounded);
  return TwoDigits((whole / 60) % 60) + ":" + TwoDigits(whole % 60);
}

std::string FormatStartTime(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  const int64_t days = seconds / 86400;
  const int64_t rest = seconds % 86400;
  // Days carry no padding, so 90061 seconds gives 1 day and 3661 seconds left, shown as
  // "101:01:01".
  return std::to_string(days) + TwoDigits(rest / 3600) + ":" + TwoDigits(rest / 60 % 60) + ":" + TwoDigits(rest % 60);
}

std::string FormatBpmColumn(double bpm) { return PadLeft(FormatFixed(bpm, 2), 6, '0'); }

std::string FormatPitchText(double mixBpm, float songBpm) {
  const double b = static_cast<double>(songBpm);
  // A faster song gets a blank before its minus sign.
  std::string text = b <= mixBpm ? "+" : " -";
  const double value = std::fabs((mixBpm / b - 1) * 100);
  std::string number = FormatFixed(value, 2);
  if (std::isfinite(value)) {
    // Thousands separators in the whole part.
    size_t point = number.find('.');
    if (point == std::string::npos) point = number.size();
    // Commas go in from the point leftwards, so "1234.50" becomes "1,234.50"; a non-finite value
    // is left as FormatFixed wrote it.
    for (size_t i = point; i > 3; i -= 3) number.insert(i - 3, ",");
  }
  return text + number + "%";
}

int64_t PlaylistRateStep(int64_t rate, double newIntro, double previousBreak) {
  // The negated tests also catch NaN lengths.
  if (!(newIntro > 0) || !(previousBreak > 0)) return rate;
  // A rate of 44100 with a 8-second intro after a 10-second break gives 35280.
  const double next = RoundHalfEven(static_cast<double>(rate) * newIntro / previousBreak);
  // The upper bound keeps the cast to int64 defined.
  if (!std::isfinite(next) || next < 1 || next > 1.0e9) return rate;
  return static_cast<int64_t>(next);
}

bool AppendSongRow(const SongRecord& song) {
  double skip = 0;
  // Only a song with both skip markers set is shortened; the draw happens before EngineMutex is
  // taken.
  if (!song.skipstart.empty() && !song.skipend.empty()) {
    const double length = ParseTime(song.skipend) - ParseTime(song.skipstart);
    switch (MixSettings.Shorten) {
      case 0: skip = length; break;
      case 1: skip = os::RandomInt(0, 1) == 1 ? length : 0; break;
      default: skip = 0; break;
    }
  }

  auto lock = LockEngine();
  // A full playlist returns before any state changes.
  if (PlaylistRowCount >= kMaxPlaylistRows) return false;
  double time = song.breakend + song.breakcontinue;
  // The first row starts the playlist at 0 and plays its whole intro.
  if (PlaylistRowCount == 0) {
    NextRowStart = 0;
  } else {
    // A later row loses the part of its intro from introprefix to introend, so breakend 200,
    // continue 5, introend 20 and prefix 4 give 189 seconds.
    time -= song.introend - song.introprefix;
  }
  if (!song.breakloopstart.empty() && !song.breakloopend.empty()) {
    // The loop length is rounded to whole seconds before it is multiplied by the repeats.
    time += RoundHalfEven(ParseTime(song.breakloopend) - ParseTime(song.breakloopstart)) * song.breaklooprepeat;
  }
  // The id goes in at the old count, and the count rises before the No text is made, so the first
  // row shows "001".
  PlaylistIds[static_cast<size_t>(PlaylistRowCount)] = song.id;
  PlaylistRowCount += 1;
  LastAddedBpm = song.bpm;
  time -= skip;

  PlaylistRow row;
  row[kColNo] = PadLeft(std::to_string(PlaylistRowCount), 3, '0');
  row[kColSong] = song.artist + " - " + song.title;
  row[kColTime] = FormatMinSec(time);
  row[kColBpm] = FormatBpmColumn(song.bpm);
  row[kColPitch] = "0";
  row[kColJingle] = " ";
  row[kColIntroStart] = FormatNumber(song.introstart);
  row[kColIntroEnd] = FormatNumber(song.introend);
  row[kColBreakStart] = FormatNumber(song.breakstart);
  row[kColBreakEnd] = FormatNumber(song.breakend);
  row[kColSamplerate] = "0";
  row[kColOrigBpm] = "0";
  row[kColIntroLoopBegin] = song.introloopstart;
  row[kColIntroLoopEnd] = song.introloopend;
  row[kColIntroLoopRepeat] = std::to_string(song.introlooprepeat);
  row[kColBreakLoopBegin] = song.breakloopstart;
  row[kColBreakLoopEnd] = song.breakloopend;
  row[kColBreakLoopRepeat] = std::to_string(song.breaklooprepeat);
  row[kColStartTime] = FormatStartTime(NextRowStart);
  row[kColId] = std::to_string(song.id);
  row[kColShorten] = FormatNumber(RoundHalfEven(skip));
  AppendPlaylistRow(std::move(row));

  // The next row starts where this row's play time, after the skip is taken off, ends.
  const double next = RoundHalfEven(static_cast<double>(NextRowStart) + time);
  // Markers far past any file (rows the editors never wrote, read before the
  // song's file is opened) give starts beyond the int64 range: they saturate.
  NextRowStart = std::isfinite(next) ? os::SaturatedInt64(next) : NextRowStart;
  return true;
}
