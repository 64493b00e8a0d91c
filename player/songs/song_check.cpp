// Playability checks and value ranges of a loaded song.
#include "player/songs/song_check.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"
#include "common/time_text.h"
#include "platform/os/files.h"
#include "player/mix/position_syncs.h"

namespace {

// NonNegative: `v`, or 0 when it is negative or no number.
double NonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// LoopProblem: a loop of a section with begin text `b` and end text `e`.
std::string LoopProblem(std::string_view what, const std::string& b, const std::string& e, double sectionBegin,
                        double sectionEnd) {
  // A loop exists only as a pair; half of one is never played.
  if (b.empty() || e.empty()) return {};
  const double lb = ParseTime(b), le = ParseTime(e);
  if (!(lb < le)) return std::string(what) + " ends before it begins";
  if (!(sectionBegin <= lb && le <= sectionEnd)) return std::string(what) + " lies outside its section";
  return {};
}

}  // namespace

void ClampSongValues(SongRecord& song) {
  song.introlooprepeat = std::clamp(song.introlooprepeat, 0, kMaxLoopRepeat);
  song.breaklooprepeat = std::clamp(song.breaklooprepeat, 0, kMaxLoopRepeat);
  song.bpm = std::isfinite(song.bpm) ? std::clamp(song.bpm, kMinSongBpm, kMaxSongBpm) : kMinSongBpm;
  song.introprefix = std::min(NonNegative(song.introprefix), NonNegative(song.introstart));
  song.breakmute = std::min(NonNegative(song.breakmute), NonNegative(song.breakend - song.breakstart));
  song.breakcontinue = NonNegative(song.breakcontinue);
}

std::string MarkerProblem(const SongRecord& s, const StoredSectionTexts& t) {
  if (t.introstart.empty() || t.introend.empty()) return "intro markers not set";
  if (t.breakstart.empty() || t.breakend.empty()) return "break markers not set";
  for (double v : {s.introstart, s.introend, s.breakstart, s.breakend}) {
    if (!std::isfinite(v) || v < 0) return "marker before the file start";
  }
  if (s.introend < s.introstart) return "intro ends before it begins";
  if (s.breakend < s.breakstart) return "break ends before it begins";
  if (!(s.introend < s.breakstart)) return "break markers before intro markers";
  std::string p = LoopProblem("intro loop", s.introloopstart, s.introloopend, s.introstart, s.introend);
  if (p.empty()) p = LoopProblem("break loop", s.breakloopstart, s.breakloopend, s.breakstart, s.breakend);
  if (!p.empty()) return p;
  if (!s.skipstart.empty() && !s.skipend.empty()) {
    const double b = ParseTime(s.skipstart), e = ParseTime(s.skipend);
    // A skip from before the file start would take its whole length (up to
    // 1e308 s from another program's row) off the times the playlist shows.
    if (!(b >= 0)) return "marker before the file start";
    // A skip that ends before it begins would jump back for ever; one past
    // the break begin would jump over the mix point. A skip inside the intro
    // only shortens the song and is left to the user.
    if (!(b < e && e <= s.breakstart)) return "skip range reversed or past the break begin";
  }
  if (StoredBeatCount(t.introbeatlist) > kMaxStoredBeats) return "more than 32 intro beats";
  if (StoredBeatCount(t.breakbeatlist) > kMaxStoredBeats) return "more than 32 break beats";
  return {};
}

std::string FileProblem(std::string_view path) {
  if (path.empty()) return "no file name";
  if (!os::Exists(path)) return "file missing";
  if (!os::IsFile(path)) return "not a regular file";
  return {};
}

std::string LengthProblem(const SongRecord& s, double fileSeconds) {
  if (!(fileSeconds >= 0)) return "audio stream does not open";
  if (s.breakend > fileSeconds) return "markers beyond the end of the file";
  // The song end must come after the mix point, or the hand-over never runs.
  if (!(SongEndTime(s) > s.breakstart)) return "break too short to hand over";
  return {};
}

void ClampToFile(SongRecord& song, double fileSeconds) {
  if (!(fileSeconds >= 0)) return;
  song.breakcontinue = std::min(song.breakcontinue, NonNegative(fileSeconds - song.breakend));
}
