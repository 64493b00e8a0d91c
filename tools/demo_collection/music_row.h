// A demo song as the collection editor would save it: the record form's fields
// after the editor's own conversions, and the INSERT statement it runs for them.
#pragma once
#include <string>

#include "tools/demo_collection/song_plan.h"

namespace demo {

// MusicForm: the record form at the moment of saving. Marker fields hold what
// the editor's marker tools and its save conversions leave there: section,
// loop, skip and prestart times in the stored form ("mm.ss.ffff"); the break
// mute and continue offsets in the shown form ("mm:ss.ffff"); beat lists as
// their field text; repeat counts as decimal text ("" without a loop); File
// and Sleeve as full paths below their roots.
struct MusicForm {
  std::string artist, title, genre, label, catno, country, year;
  std::string file, sleeve;
  std::string introprefix, introstart, introend, intro_beat_list;
  std::string breakstart, breakend, break_beat_list;
  std::string breakmute, breakcontinue;
  std::string introloopstart, introloopend, breakloopstart, breakloopend;
  std::string introlooprepeat, breaklooprepeat;
  std::string skipstart, skipend;
  bool introfade = false, introbeats = false, introbass = false, introvocal = false, intromelody = false;
  bool breakfade = false, breakbeats = false, breakbass = false, breakvocal = false, breakmelody = false;
};

// ShownTime / StoredTime: a time of `ticks` (0.1 ms) as a marker text in the
// shown ("mm:ss.ffff") and the stored ("mm.ss.ffff") form.
std::string ShownTime(int64_t ticks);
std::string StoredTime(int64_t ticks);

// SongForm: the form of `song`, its file below `music_root` and its sleeve
// below `sleeves_root` (system paths ending in '\').
MusicForm SongForm(const SongPlan& song, const std::string& music_root, const std::string& sleeves_root);

// MarkerBpm: the song's BPM as the editor derives it from the form's markers:
// 32 beats over each section (its loop counted repeat times more), the two
// sections averaged, a section outside 60..170 BPM ignored; single precision.
// 0 when neither section gives a BPM (the demo songs always have both).
float MarkerBpm(const MusicForm& form);

// MusicInsertSql: the collection editor's INSERT statement for a new record
// with this form, `music_root` and `sleeves_root`: every text value trimmed,
// quoted and escaped, paths made root-relative, flags 0 or 1, integers in
// decimal and the BPM as a number text.
std::string MusicInsertSql(const MusicForm& form, const std::string& music_root,
                           const std::string& sleeves_root);

}  // namespace demo
