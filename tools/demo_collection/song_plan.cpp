#include "tools/demo_collection/song_plan.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "tools/demo_collection/demo_random.h"

namespace demo {

namespace {

constexpr int64_t kTailTicks = 15000;  // the last hit rings out for 1.5 s

const std::vector<std::string> kArtistFirst = {
    "Amber", "Cobalt", "Velvet", "Neon", "Lunar", "Static", "Golden", "Hollow",
    "Crystal", "Midnight", "Silent", "Electric", "Copper", "Northern", "Paper", "Solar"};
const std::vector<std::string> kArtistSecond = {
    "Theory", "Motion", "Avenue", "Collective", "Engine", "Garden", "Signal", "Harbour",
    "Frequency", "Union", "District", "Society", "Machines", "Tides"};
// Names with characters that the quoting and the file names must carry.
const std::vector<std::string> kArtistSpecial = {
    "O'Hara & Vance", "Rhythm D'Or", "Café Lumière", "Jörg Brandt", "The Lo-Fi's"};
const std::vector<std::string> kTitleFirst = {
    "Deep", "Higher", "Night", "Solar", "Open", "Endless", "Rising", "Falling",
    "Secret", "Inner", "Late", "Second", "Slow", "Bright"};
const std::vector<std::string> kTitleSecond = {
    "Groove", "Drive", "Light", "Ride", "Motion", "Horizon", "Dub", "Vision",
    "Steps", "Heat", "Signal", "Waves", "Avenue", "Hours"};
const std::vector<std::string> kTitleSuffix = {"", "", "", " (Club Mix)", " (Dub)", " (Extended Mix)"};
const std::vector<std::string> kGenres = {"House", "Deep House", "Tech House", "Techno", "Progressive House"};
const std::vector<std::string> kLabels = {"Orbit Records", "Lowland Music", "Subline", "Nightshift Audio",
                                          "Quarter Tone", "Parallel Lines"};
const std::vector<std::string> kLabelCodes = {"ORB", "LOW", "SUB", "NSA", "QTR", "PLL"};
const std::vector<std::string> kCountries = {"Netherlands", "United Kingdom", "Germany", "Belgium",
                                             "France", "United States", "Italy", "Sweden"};

// Four-bar progressions: chord roots in semitones above the key and whether each
// chord is minor.
struct Progression {
  std::array<int, 4> roots;
  std::array<bool, 4> minor;
};
const std::vector<Progression> kProgressions = {
    {{0, 8, 3, 10}, {true, false, false, false}},  // i VI III VII
    {{0, 5, 8, 7}, {true, true, false, true}},     // i iv VI v
    {{0, 7, 9, 5}, {false, false, true, false}},   // I V vi IV
    {{0, 10, 8, 10}, {true, false, false, false}},  // i VII VI VII
    {{0, 3, 5, 3}, {true, false, true, false}},    // i III iv III
};

// Intro and break loops that make 32 played beats: file beats of the section,
// loop start relative to the section begin, loop beats, repeats.
struct LoopShape {
  int section_beats;
  int offset;
  int beats;
  int repeat;
};
const std::vector<LoopShape> kIntroLoops = {{24, 8, 8, 1}, {16, 8, 4, 4}, {20, 12, 4, 3}};
const std::vector<LoopShape> kBreakLoops = {{24, 8, 8, 1}, {16, 4, 4, 4}, {28, 16, 4, 1}};

// PlanTempi: the tempo of each of `n` songs, in row order. Like a DJ's crate,
// most songs sit close together, spread evenly over kClusterLow..kClusterHigh,
// so that a mix at any of their tempi finds far more of them inside a BPM
// window of +-2 than the recently played songs a mix leaves out. One song in
// ten (at most four) lies far out, at the edges of 118-132 BPM, more than a
// window apart from the cluster and from each other: a strict mix started on
// one of them finds no second song, and the player draws its first song again.
std::vector<double> PlanTempi(DemoRandom& rng, int n) {
  const std::vector<double> outliers = {118.2, 131.8, 120.6, 129.4};
  const int far = std::min(static_cast<int>(outliers.size()), n / 10);
  const int near = n - far;
  std::vector<double> bpms;
  for (int i = 0; i < far; ++i) bpms.push_back(outliers[static_cast<size_t>(i)]);
  for (int i = 0; i < near; ++i) {
    bpms.push_back(kClusterLow + (kClusterHigh - kClusterLow) * (i + 0.5) / near + (rng.Uniform() - 0.5) * 0.1);
  }
  for (int i = n - 1; i > 0; --i) std::swap(bpms[static_cast<size_t>(i)], bpms[static_cast<size_t>(rng.Int(0, i))]);
  return bpms;
}

// TwoWords: a name of one word from each list.
std::string TwoWords(DemoRandom& rng, const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return rng.Pick(a) + " " + rng.Pick(b);
}

// PlanTags: the song's tags and its file name, unique in the collection
// (`used_stems` holds the names taken so far).
void PlanTags(DemoRandom& rng, SongPlan& song, std::set<std::string>& used_stems) {
  SongTags& t = song.tags;
  for (int attempt = 0;; ++attempt) {
    t.artist = rng.Chance(0.15) ? rng.Pick(kArtistSpecial) : TwoWords(rng, kArtistFirst, kArtistSecond);
    t.title = TwoWords(rng, kTitleFirst, kTitleSecond) + rng.Pick(kTitleSuffix);
    // Very large collections run out of word pairs; the song number keeps
    // the name unique then.
    if (attempt >= 20) t.title += " " + std::to_string(song.number);
    song.file_stem = t.artist + " - " + t.title;
    if (used_stems.insert(song.file_stem).second) break;
  }
  t.genre = rng.Pick(kGenres);
  const int label = rng.Int(0, static_cast<int>(kLabels.size()) - 1);
  t.label = kLabels[static_cast<size_t>(label)];
  const std::string number = std::to_string(rng.Int(1, 999));
  t.catno = kLabelCodes[static_cast<size_t>(label)] + " " + std::string(3 - number.size(), '0') + number;
  t.country = rng.Pick(kCountries);
  t.year = rng.Int(1991, 2024);
  song.folder = t.genre;
}

// PlanStyle: key, chords and sound of the song.
void PlanStyle(DemoRandom& rng, SongStyle& style) {
  style.root = rng.Int(55, 64);
  const Progression& p = rng.Pick(kProgressions);
  style.chord_roots = p.roots;
  style.chord_minor = p.minor;
  style.bass_pattern = rng.Int(0, 2);
  style.hat_pattern = rng.Int(0, 1);
  style.kick_pitch = 45.0 + rng.Uniform() * 15.0;
  style.kick_decay = 0.14 + rng.Uniform() * 0.08;
  style.pad_brightness = rng.Uniform();
  style.vox = rng.Chance(0.35);
}

// PlanLayout: the sections and markers of song `i` of the collection. The
// features rotate with i so that six songs already hold every marker kind.
void PlanLayout(DemoRandom& rng, int i, const PlanOptions& options, SongPlan& s) {
  const bool prestart = i % 3 == 0;
  const bool intro_loop = i % 4 == 1;
  const bool break_loop = i % 4 == 2;
  const bool mute = i % 3 == 1;
  const bool cont = i % 3 == 2 || i % 5 == 0;
  const bool skip = i % 2 == 0;
  const bool intro_list = !intro_loop && i % 4 == 3;
  const bool break_list = !break_loop && (i % 4 == 0 || i % 5 == 4);
  const bool full = options.body_beats <= 0;

  s.prestart_beats = prestart ? (rng.Chance(0.5) ? 4 : 8) : 0;
  const int lead = prestart ? 8 : 0;
  s.intro_begin = lead;
  int intro_beats = kSectionBeats;
  if (intro_loop) {
    const LoopShape& l = rng.Pick(kIntroLoops);
    intro_beats = l.section_beats;
    s.intro_loop = {s.intro_begin + l.offset, l.beats, l.repeat};
  }
  s.intro_end = s.intro_begin + intro_beats;

  // Whole bars, so that the break starts on a bar like the intro.
  int body = (options.body_beats + 3) / 4 * 4;
  // Drawn for short songs too, so that the draws after it, and with them every
  // marker kind and sound flag, do not depend on the song length.
  const double length_draw = rng.Uniform();
  if (full) {
    // One and a half to three minutes in all, the body in whole 8-bar phrases.
    const double seconds = 90.0 + length_draw * 90.0;
    const double beats = seconds * kTicksPerSecond / static_cast<double>(s.period_ticks);
    const int phrases = std::max(4, static_cast<int>(std::lround((beats - lead - 2 * kSectionBeats - 16) / 32.0)));
    body = phrases * 32;
    // A drumless breakdown in the middle of the body, one phrase long, which is
    // what a DJ skips.
    s.breakdown_begin = s.intro_end + (phrases / 2) * 32;
    s.breakdown_end = s.breakdown_begin + 32;
    if (skip) {
      s.skip_begin = s.breakdown_begin;
      s.skip_end = s.breakdown_end;
    }
  } else if (skip && body >= 12) {
    s.skip_begin = s.intro_end + 4;
    s.skip_end = s.intro_end + body - 4;
  }
  s.break_begin = s.intro_end + body;

  int break_beats = kSectionBeats;
  if (break_loop) {
    const LoopShape& l = rng.Pick(kBreakLoops);
    break_beats = l.section_beats;
    s.break_loop = {s.break_begin + l.offset, l.beats, l.repeat};
  }
  s.break_end = s.break_begin + break_beats;
  if (mute) {
    s.mute_beats = rng.Chance(0.5) ? 2 : 4;
    // The mute point must lie after the break loop.
    if (s.break_loop.Exists() && s.break_end - s.mute_beats <= s.break_loop.End()) s.mute_beats = 0;
  }
  const int outro = full ? 16 : 8;
  // The continue point stays on a regular outro beat, before the final hit.
  if (cont) s.continue_beats = rng.Chance(0.5) ? outro / 4 : outro / 2;
  s.last_beat = s.break_end + outro;

  if (intro_list) {
    s.intro_list = (i / 4) % 2 == 0 ? BeatListForm::kEntered : BeatListForm::kReloaded;
    s.intro_list_beats = rng.Pick(std::vector<int>{31, 16, 8});
  }
  if (break_list) {
    s.break_list = (i / 4) % 2 == 0 ? BeatListForm::kReloaded : BeatListForm::kEntered;
    s.break_list_beats = rng.Pick(std::vector<int>{31, 16, 8});
  }
}

// PlanSounds: the sounds of song `i`'s intro and break. Most intros are drums
// only, as DJ tools make them, so that under the strictest combine rules
// almost any song can follow any break; every tenth song opens with its
// bassline, a few with the lead or the vocal, and breaks carry more of the
// song. The choice rotates with i so the shares hold in any collection.
void PlanSounds(DemoRandom& rng, int i, SongPlan& s) {
  s.intro.beats = true;
  s.intro.bass = i % 10 == 3;
  s.intro.melody = i % 15 == 8;
  s.intro.vocal = s.style.vox && i % 20 == 17;
  s.intro.fade = rng.Chance(0.25);
  s.brk.beats = true;
  s.brk.bass = rng.Chance(0.3);
  s.brk.melody = rng.Chance(0.2);
  s.brk.vocal = s.style.vox && rng.Chance(0.3);
  s.brk.fade = rng.Chance(0.25);
}

}  // namespace

int64_t SongPlan::LengthFrames() const { return FrameOfTicks(BeatTicks(last_beat) + kTailTicks); }

std::vector<SongPlan> PlanSongs(const PlanOptions& options) {
  DemoRandom rng(options.seed);
  const int n = std::max(0, options.song_count);

  std::vector<double> bpms = PlanTempi(rng, n);
  std::set<std::string> used_stems;
  std::vector<SongPlan> songs;
  songs.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    DemoRandom song_rng = rng.Fork();
    SongPlan s;
    s.number = i + 1;
    // A whole number of ticks a beat, so every beat time is exact in a marker text.
    s.period_ticks = std::lround(60.0 * kTicksPerSecond / bpms[static_cast<size_t>(i)]);
    s.start_ticks = song_rng.Int(0, 1500);
    PlanTags(song_rng, s, used_stems);
    PlanStyle(song_rng, s.style);
    PlanLayout(song_rng, i, options, s);
    PlanSounds(song_rng, i, s);
    s.mp3 = options.mp3 && i % 3 == 2;
    s.sleeve = song_rng.Chance(0.85) || i == 0;
    s.audio_seed = song_rng.Next();
    songs.push_back(std::move(s));
  }
  return songs;
}

}  // namespace demo
