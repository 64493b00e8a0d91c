/*
 * Turns a song plan into its form values and that form into the music INSERT. SongForm converts
 * beat indices to times through BeatTicks, writing most markers in stored form (dots) and the mute
 * and continue offsets in shown form. MarkerBpm derives the bpm from the form's intro and break
 * markers rather than from the plan. MusicInsertSql walks kMusicSavedColumns and formats each
 * value with ValueSql, storing file and sleeve paths relative to their roots.
 */
#include "tools/demo_collection/music_row.h"

#include <algorithm>
#include <cassert>

#include "common/music_columns.h"
#include "common/number_text.h"
#include "common/sql_text.h"
#include "common/time_text.h"

namespace demo {

namespace {

// Seconds: ticks of 0.1 ms as seconds.
double Seconds(int64_t ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }

// BeatList: the beat list field of a section: the `beats` beats after its
// begin, in the given form; "" for none.
std::string BeatList(const SongPlan& s, BeatListForm form, int section_begin, int beats) {
  std::string list;
  if (form == BeatListForm::kNone) return list;
  // The editor only takes beats strictly inside the section, so the list
  // starts with the beat after the section begin.
  for (int k = 1; k <= beats; ++k) {
    const int64_t t = s.BeatTicks(section_begin + k);
    if (form == BeatListForm::kEntered) {
      // Entered lists use shown times each ending in a newline; stored lists use dotted times each
      // ending in a carriage return.
      list += ShownTime(t) + "\n";
    } else {
      list += StoredTime(t) + "\r";
    }
  }
  return list;
}

// SectionBpm: 32 beats over the section's span, its loop counted `repeat`
// times more; 0 outside 60..170 or without both section markers.
float SectionBpm(const std::string& begin, const std::string& end, const std::string& loop_begin,
                 const std::string& loop_end, const std::string& repeat) {
  if (begin.empty() || end.empty()) return 0.0f;
  double span = ParseTime(end) - ParseTime(begin);
  if (!loop_begin.empty() && !loop_end.empty()) {
    // A loop plays repeat extra times, so its length is added that many times: a 15 s section with
    // a 4 s loop repeated twice spans 23 s.
    span += static_cast<double>(ParseInteger(repeat)) * (ParseTime(loop_end) - ParseTime(loop_begin));
  }
  // If kSectionBeats is 32, a 15 s span gives 60 / (15 / 32) = 128 bpm.
  const float bpm = static_cast<float>(60.0 / (span / kSectionBeats));
  // The bounds reject a zero span (infinite bpm) and a negative span; !(span > 0.0) also rejects a
  // NaN span, whose comparisons are all false.
  return bpm < 60.0f || bpm > 170.0f || !(span > 0.0) ? 0.0f : bpm;
}

// Flag / Integer: the flag and integer value forms of the statement.
const char* Flag(bool on) { return on ? "1" : "0"; }

std::string Integer(const std::string& text) { return std::to_string(ParseInteger(text)); }

// Text: a text value, trimmed, quoted and escaped, between single quotes.
std::string Text(const std::string& text) { return "'" + SqlQuote(text, true) + "'"; }

// ValueSql: the statement's value of `column` for the form (the id is the
// table's own).
std::string ValueSql(const MusicForm& f, MusicColumn column, const std::string& music_root,
                     const std::string& sleeves_root) {
  // Every saved column needs a case here; the id is assigned by the table, so reaching it ends at
  // the assert.
  switch (column) {
    case kMusicArtist: return Text(f.artist);
    case kMusicTitle: return Text(f.title);
    // The bpm is not taken from the plan but recomputed from the form's markers.
    case kMusicBpm: return FormatNumber(static_cast<double>(MarkerBpm(f)));
    case kMusicIntroPrefix: return Text(f.introprefix);
    case kMusicIntroFade: return Flag(f.introfade);
    case kMusicIntroStart: return Text(f.introstart);
    case kMusicIntroEnd: return Text(f.introend);
    case kMusicIntroBeatList: return Text(f.intro_beat_list);
    case kMusicIntroBass: return Flag(f.introbass);
    case kMusicIntroVocal: return Flag(f.introvocal);
    case kMusicIntroMelody: return Flag(f.intromelody);
    case kMusicIntroBeats: return Flag(f.introbeats);
    case kMusicBreakFade: return Flag(f.breakfade);
    case kMusicBreakStart: return Text(f.breakstart);
    case kMusicBreakEnd: return Text(f.breakend);
    case kMusicBreakBeatList: return Text(f.break_beat_list);
    case kMusicBreakBass: return Flag(f.breakbass);
    case kMusicBreakVocal: return Flag(f.breakvocal);
    case kMusicBreakMelody: return Flag(f.breakmelody);
    case kMusicBreakBeats: return Flag(f.breakbeats);
    case kMusicGenre: return Text(f.genre);
    // The form holds full system paths; only the part below the root is stored.
    case kMusicFileName: return Text(StripRootPath(music_root, f.file));
    case kMusicSleeve: return Text(StripRootPath(sleeves_root, f.sleeve));
    case kMusicYear: return Integer(f.year);
    case kMusicLabel: return Text(f.label);
    case kMusicCatNo: return Text(f.catno);
    case kMusicCountry: return Text(f.country);
    case kMusicBreakMute: return Text(f.breakmute);
    case kMusicBreakContinue: return Text(f.breakcontinue);
    case kMusicIntroLoopStart: return Text(f.introloopstart);
    case kMusicIntroLoopEnd: return Text(f.introloopend);
    case kMusicBreakLoopStart: return Text(f.breakloopstart);
    case kMusicBreakLoopEnd: return Text(f.breakloopend);
    case kMusicIntroLoopRepeat: return Integer(f.introlooprepeat);
    case kMusicBreakLoopRepeat: return Integer(f.breaklooprepeat);
    case kMusicSkipStart: return Text(f.skipstart);
    case kMusicSkipEnd: return Text(f.skipend);
    case kMusicId: break;
  }
  assert(false && "the id is never written");
  return {};
}

}  // namespace

std::string ShownTime(int64_t ticks) { return FormatTime(Seconds(ticks)); }

std::string StoredTime(int64_t ticks) {
  // The shown form keeps FormatTime's colons; every colon is then replaced with a dot for the
  // stored form.
  std::string t = ShownTime(ticks);
  std::replace(t.begin(), t.end(), ':', '.');
  return t;
}

MusicForm SongForm(const SongPlan& s, const std::string& music_root, const std::string& sleeves_root) {
  MusicForm f;
  f.artist = s.tags.artist;
  f.title = s.tags.title;
  f.genre = s.tags.genre;
  f.label = s.tags.label;
  f.catno = s.tags.catno;
  f.country = s.tags.country;
  f.year = std::to_string(s.tags.year);
  // The full system path is kept here; StripRootPath makes it relative when the INSERT is built.
  f.file = music_root + s.folder + "\\" + s.FileName();
  if (s.sleeve) f.sleeve = sleeves_root + s.folder + "\\" + s.SleeveName();

  // The prefix is a duration, prestart beats times the beat period, not a beat position.
  if (s.prestart_beats > 0) f.introprefix = StoredTime(s.prestart_beats * s.period_ticks);
  // BeatTicks turns a beat index into a position, so every section marker is the time of a beat.
  f.introstart = StoredTime(s.BeatTicks(s.intro_begin));
  f.introend = StoredTime(s.BeatTicks(s.intro_end));
  f.intro_beat_list = BeatList(s, s.intro_list, s.intro_begin, s.intro_list_beats);
  f.breakstart = StoredTime(s.BeatTicks(s.break_begin));
  f.breakend = StoredTime(s.BeatTicks(s.break_end));
  f.break_beat_list = BeatList(s, s.break_list, s.break_begin, s.break_list_beats);
  // The mute and continue offsets keep the form the marker tools write.
  if (s.mute_beats > 0) f.breakmute = ShownTime(s.mute_beats * s.period_ticks);
  if (s.continue_beats > 0) f.breakcontinue = ShownTime(s.continue_beats * s.period_ticks);
  if (s.intro_loop.Exists()) {
    f.introloopstart = StoredTime(s.BeatTicks(s.intro_loop.begin));
    // A loop's end marker is the beat End() gives, and its repeat count is written as text.
    f.introloopend = StoredTime(s.BeatTicks(s.intro_loop.End()));
    f.introlooprepeat = std::to_string(s.intro_loop.repeat);
  }
  if (s.break_loop.Exists()) {
    f.breakloopstart = StoredTime(s.BeatTicks(s.break_loop.begin));
    f.breakloopend = StoredTime(s.BeatTicks(s.break_loop.End()));
    f.breaklooprepeat = std::to_string(s.break_loop.repeat);
  }
  // A negative skip_begin means no skip section, so both skip fields stay empty.
  if (s.skip_begin >= 0) {
    f.skipstart = StoredTime(s.BeatTicks(s.skip_begin));
    f.skipend = StoredTime(s.BeatTicks(s.skip_end));
  }
  f.introfade = s.intro.fade;
  f.introbeats = s.intro.beats;
  f.introbass = s.intro.bass;
  f.introvocal = s.intro.vocal;
  f.intromelody = s.intro.melody;
  f.breakfade = s.brk.fade;
  f.breakbeats = s.brk.beats;
  f.breakbass = s.brk.bass;
  f.breakvocal = s.brk.vocal;
  f.breakmelody = s.brk.melody;
  return f;
}

float MarkerBpm(const MusicForm& f) {
  const float bi = SectionBpm(f.introstart, f.introend, f.introloopstart, f.introloopend, f.introlooprepeat);
  const float bb = SectionBpm(f.breakstart, f.breakend, f.breakloopstart, f.breakloopend, f.breaklooprepeat);
  // When both sections give a bpm their average is stored, e.g. 128 and 126 give 127; otherwise
  // the nonzero one is stored, or 0 when both are 0.
  if (bi != 0.0f && bb != 0.0f) return (bi + bb) / 2.0f;
  return bi != 0.0f ? bi : bb;
}

std::string MusicInsertSql(const MusicForm& f, const std::string& music_root, const std::string& sleeves_root) {
  std::string values;
  // Values are joined in kMusicSavedColumns order, which must match the column names
  // MusicSavedColumnList() returns.
  for (MusicColumn column : kMusicSavedColumns) {
    if (!values.empty()) values += ", ";
    values += ValueSql(f, column, music_root, sleeves_root);
  }
  return "INSERT INTO music (" + MusicSavedColumnList() + ") VALUES (" + values + ")";
}

}  // namespace demo
