/*
 * Builds test songs with a known tempo in several rhythmic styles. Each Style becomes a one-bar
 * Pattern of drum hits, bass and chord positions and power chords. SynthSong expands the pattern
 * bar by bar into synthesized stereo samples at 44100 Hz, and MidiSong writes the same pattern as
 * a one-track MIDI file, which RenderRecorded plays through fluidsynth into a WAV. Both use the
 * same four-bar chord progression and a fixed-seed Hand, so a song comes out the same on every
 * run. SteadyMidiTempo reads any MIDI file and accepts it only if it keeps one tempo throughout;
 * ChartedSongs uses it to list the installed rhythm-game songs. When a tool, font or song pack is
 * missing, the functions say why instead of failing.
 */
#include "tests/audio/rhythm_songs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>

#include "platform/os/process.h"

namespace rhythm {

namespace {

constexpr int kRate = 44100;
constexpr int kTicksPerBeat = 480;  // divisible by 3 and 4: triplets and sixteenths are whole ticks

// Each Voice has its own synthesis call in SynthSong and its own General MIDI drum key in GmNote.
enum class Voice { kKick, kSnare, kClosedHat, kOpenHat, kRide };

struct Hit {
  double beat;  // within the bar
  Voice voice;
  int velocity;  // 1..127
};

struct Pattern {
  // beats is 3 for the waltz and 4 for every other style.
  int beats;  // a bar
  std::vector<Hit> hits;
  // A bass note lasts until the next one starts, and the last lasts until the end of the bar.
  std::vector<double> bass;   // bass notes within the bar, in beats
  std::vector<double> chord;  // piano chords within the bar, in beats
  std::vector<Hit> guitar;    // distorted power chords within the bar (`voice` unused)
  // A player's hand: each hit early or late by a normal spread of this many
  // milliseconds, and its velocity up or down by as much as `velocity_spread`.
  double jitter_ms = 0;
  int velocity_spread = 0;
};

// PatternOf describes one bar of each style, with positions in beats from the bar's start: 2.0 / 3
// is the last triplet of a beat and 0.25 a sixteenth.
Pattern PatternOf(Style style) {
  Pattern p;
  switch (style) {
    case Style::kFourOnTheFloor:
      p.beats = 4;
      for (int b = 0; b < 4; ++b) {
        p.hits.push_back({double(b), Voice::kKick, 110});
        p.hits.push_back({b + 0.5, Voice::kOpenHat, 75});
        p.hits.push_back({b + 0.25, Voice::kClosedHat, 45});
        p.hits.push_back({b + 0.75, Voice::kClosedHat, 45});
      }
      p.hits.push_back({1, Voice::kSnare, 90});
      p.hits.push_back({3, Voice::kSnare, 90});
      p.bass = {0.5, 1.5, 2.5, 3.5};
      p.chord = {0, 2};
      break;
    case Style::kRockBackbeat:
      p.beats = 4;
      p.hits = {{0, Voice::kKick, 115}, {2, Voice::kKick, 105}, {2.5, Voice::kKick, 90},
                {1, Voice::kSnare, 124}, {3, Voice::kSnare, 124}};
      // Eighth notes alternate in weight: e = 0 (on the beat) gets 80, e = 1 (off the beat) gets
      // 60.
      for (int e = 0; e < 8; ++e) p.hits.push_back({e * 0.5, Voice::kClosedHat, e % 2 ? 60 : 80});
      p.bass = {0, 2, 2.5};
      p.chord = {0, 1, 2, 3};
      break;
    case Style::kShuffle:
      p.beats = 4;
      p.hits = {{0, Voice::kKick, 110}, {2, Voice::kKick, 105}, {2 + 2.0 / 3, Voice::kKick, 75},
                {1, Voice::kSnare, 118}, {3, Voice::kSnare, 118}};
      for (int b = 0; b < 4; ++b) {
        p.hits.push_back({double(b), Voice::kRide, 85});
        p.hits.push_back({b + 2.0 / 3, Voice::kRide, 70});
      }
      p.bass = {0, 2.0 / 3, 1, 1 + 2.0 / 3, 2, 2 + 2.0 / 3, 3, 3 + 2.0 / 3};
      p.chord = {1 + 2.0 / 3, 3 + 2.0 / 3};
      break;
    case Style::kWaltz:
      p.beats = 3;
      p.hits = {{0, Voice::kKick, 124}, {1, Voice::kSnare, 55}, {2, Voice::kSnare, 55}, {0, Voice::kRide, 70}};
      p.bass = {0};
      p.chord = {1, 2};
      break;
    case Style::kTresillo:
      p.beats = 4;
      // The kicks at beats 0, 1.5 and 3 are eighth notes 0, 3 and 6, the 3+3+2 grouping the style
      // is named for.
      p.hits = {{0, Voice::kKick, 124}, {1.5, Voice::kKick, 124}, {3, Voice::kKick, 124}, {3, Voice::kSnare, 60}};
      for (int e = 0; e < 8; ++e) p.hits.push_back({e * 0.5, Voice::kClosedHat, 40});
      p.bass = {0, 1.5, 3};
      p.chord = {0, 1.5, 3};
      break;
    case Style::kBreakbeat:
      p.beats = 4;
      p.hits = {{0, Voice::kKick, 118}, {2.5, Voice::kKick, 110}, {1, Voice::kSnare, 124},
                {3, Voice::kSnare, 124}, {3.75, Voice::kSnare, 50}};
      for (int s = 0; s < 16; ++s) p.hits.push_back({s * 0.25, Voice::kClosedHat, s % 2 ? 45 : 65});
      p.bass = {0, 2.5};
      p.chord = {0};
      break;
    case Style::kHalfTimeRock:
      p.beats = 4;
      p.hits = {{0, Voice::kKick, 127}, {2, Voice::kSnare, 127}};
      for (int e = 0; e < 8; ++e) p.hits.push_back({e * 0.5, Voice::kClosedHat, e % 2 ? 30 : 45});
      p.bass = {0, 1, 2, 3};
      // Guitar hits use only beat and velocity, with strong and weak chords alternating between
      // 120 and 60.
      p.guitar = {{0, Voice::kKick, 120}, {1, Voice::kKick, 60}, {2, Voice::kKick, 120}, {3, Voice::kKick, 60}};
      // Half-time rock is the only style with a human spread; for every other style Hand draws no
      // random values.
      p.jitter_ms = 4;
      p.velocity_spread = 15;
      break;
  }
  return p;
}

// Four bars of I - vi - IV - V in C: the bass's root and the piano's chord.
constexpr int kRoots[4] = {36, 33, 29, 31};
// The roots are MIDI keys for C, A, F and G in the bass register; each chord is the triad (C
// major, A minor, F major, G major) around middle C, and bar % 4 picks both.
constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};

// ---- Synthesis.

void AddKick(std::vector<float>& m, std::int64_t at, float gain) {
  // The kick is a sine whose pitch falls from 140 Hz toward 50 Hz and whose level decays as
  // e^-12t. The phase is summed sample by sample because the frequency changes, and the 6000
  // samples (about 136 ms) are cut at the buffer's end.
  double phase = 0;
  for (std::int64_t i = 0; i < 6000 && at + i < std::int64_t(m.size()); ++i) {
    const double t = double(i) / kRate;
    phase += 2 * std::numbers::pi * (50 + 90 * std::exp(-t * 40)) / kRate;
    m[std::size_t(at + i)] += float(gain * std::exp(-t * 12) * std::sin(phase));
  }
}

// The snare is noise through a first difference (w - 0.5 * last), which brightens it, plus a
// decaying 190 Hz body, over 8000 samples; it is mixed in with += like every voice.
void AddSnare(std::vector<float>& m, std::int64_t at, float gain, std::mt19937& gen) {
  std::uniform_real_distribution<float> noise(-1, 1);
  float last = 0;
  for (std::int64_t i = 0; i < 8000 && at + i < std::int64_t(m.size()); ++i) {
    const double t = double(i) / kRate;
    const float w = noise(gen);
    const double body = std::sin(2 * std::numbers::pi * 190 * t) * std::exp(-t * 40);
    m[std::size_t(at + i)] += float(gain * (0.5 * (w - 0.5f * last) * std::exp(-t * 25) + 0.4 * body));
    last = w;
  }
}

// The hat is differenced noise decaying over decay_samples; it runs five decay lengths, by which
// point the level is e^-5, below 1%. Closed hats use 300 samples, open hats 1500 and the ride
// 3000.
void AddHat(std::vector<float>& m, std::int64_t at, float gain, double decay_samples, std::mt19937& gen) {
  std::uniform_real_distribution<float> noise(-1, 1);
  float last = 0;
  const auto n = std::int64_t(decay_samples * 5);
  for (std::int64_t i = 0; i < n && at + i < std::int64_t(m.size()); ++i) {
    const float w = noise(gen);
    m[std::size_t(at + i)] += gain * float(std::exp(-double(i) / decay_samples)) * (w - last);
    last = w;
  }
}

void AddBass(std::vector<float>& m, std::int64_t at, std::int64_t length, int note, float gain) {
  // The MIDI key becomes a frequency: note 69 is 440 Hz and note 48 is 440 * 2^(-21/12), about
  // 130.8 Hz.
  const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
  for (std::int64_t i = 0; i < length && at + i < std::int64_t(m.size()); ++i) {
    const double t = double(i) / kRate;
    // The level ramps up over 5 ms (t * 200 reaches 1 at t = 0.005) and down over the note's last
    // 400 samples, so notes start and end without clicks.
    const double env = std::min(1.0, t * 200) * std::min(1.0, double(length - i) / 400);
    m[std::size_t(at + i)] += float(gain * env * std::sin(2 * std::numbers::pi * hz * t));
  }
}

// AddGuitar: a palm-muted power chord (root, fifth and octave as sawtooths)
// driven into soft clipping, as a distortion pedal does.
void AddGuitar(std::vector<float>& m, std::int64_t at, std::int64_t length, int root, float gain) {
  double hz[3];
  // The three pitches are the root and the keys 7 and 12 semitones above it.
  for (int k = 0; k < 3; ++k) hz[k] = 440.0 * std::pow(2.0, (root + (k == 0 ? 0 : k == 1 ? 7 : 12) - 69) / 12.0);
  for (std::int64_t i = 0; i < length && at + i < std::int64_t(m.size()); ++i) {
    const double t = double(i) / kRate;
    double x = 0;
    // Each term is a sawtooth from -1 to 1, so the sum lies within ±3 before tanh(4x) soft-clips
    // it toward ±1.
    for (double f : hz) x += 2 * (t * f - std::floor(t * f)) - 1;
    // The envelope rises over 10 ms, decays as e^-6t, and fades over the last 200 samples.
    const double env = std::min(1.0, t * 100) * std::exp(-t * 6) * std::min(1.0, double(length - i) / 200);
    m[std::size_t(at + i)] += float(gain * env * std::tanh(4 * x));
  }
}

// Hand: a pattern's spread of timing (in samples) and velocity, drawn from
// its own generator so that the songs without a spread stay as they were.
struct Hand {
  // jitter becomes a spread in samples: 4 ms is 0.004 * 44100 = 176.4 samples.
  explicit Hand(const Pattern& p) : jitter(p.jitter_ms / 1000 * kRate), spread(p.velocity_spread) {}
  // With no jitter or no spread nothing is drawn, so the generator's sequence depends only on the
  // styles that use it.
  double Shift() { return jitter > 0 ? std::normal_distribution<double>(0, jitter)(gen) : 0; }
  int Velocity(int v) {
    if (spread == 0) return v;
    // The clamp keeps velocities in the MIDI range: 120 + 15 gives 127.
    return std::clamp(v + std::uniform_int_distribution<int>(-spread, spread)(gen), 1, 127);
  }
  double jitter;
  int spread;
  std::mt19937 gen{29};
};

// ---- MIDI.

struct Event {
  std::int64_t tick;
  // Setup events use order -1, so at tick 0 they come before any note-off (0) or note-on (1).
  int order;  // note-offs before note-ons at the same tick
  std::vector<std::uint8_t> bytes;
};

// PutVariable writes a MIDI variable-length number: seven bits per byte, most significant first,
// with 0x80 set on every byte but the last; 480 becomes 0x83 0x60.
void PutVariable(std::string& out, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while ((v >>= 7) != 0) buf[n++] = std::uint8_t(0x80 | (v & 0x7F));
  while (n > 0) out += char(buf[--n]);
}

// PutBig writes `bytes` bytes big-endian, as the MIDI header and chunk lengths need.
void PutBig(std::string& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
}

// These are the General MIDI percussion keys: bass drum 36, snare 38, closed hi-hat 42, open
// hi-hat 46 and ride 51.
int GmNote(Voice v) {
  switch (v) {
    case Voice::kKick: return 36;
    case Voice::kSnare: return 38;
    case Voice::kClosedHat: return 42;
    case Voice::kOpenHat: return 46;
    case Voice::kRide: return 51;
  }
  return 36;
}

// MIDI tempo is whole microseconds per beat: 128 BPM is 60e6 / 128 = 468750.
std::uint32_t MicrosPerBeat(double bpm) { return std::uint32_t(std::lround(60e6 / bpm)); }

}  // namespace

const char* StyleName(Style style) {
  switch (style) {
    case Style::kFourOnTheFloor: return "four on the floor";
    case Style::kRockBackbeat: return "rock backbeat";
    case Style::kShuffle: return "shuffle";
    case Style::kWaltz: return "waltz";
    case Style::kTresillo: return "3+3+2";
    case Style::kBreakbeat: return "breakbeat";
    case Style::kHalfTimeRock: return "half-time rock";
  }
  return "";
}

std::vector<float> SynthSong(const Song& song) {
  const Pattern p = PatternOf(song.style);
  // n is the length in mono samples: 10 seconds is 441000.
  const auto n = std::int64_t(song.seconds * kRate);
  std::vector<float> mono(std::size_t(n), 0.0f);
  // The drum noise has its own fixed seed, separate from Hand's generator.
  std::mt19937 gen(11);
  Hand hand(p);
  // period is samples per beat: 120 BPM gives 22050.
  const double period = 60.0 / song.bpm * kRate;
  // Bars are added until one would start past the end, so a last partial bar is started and its
  // sounds are cut off by the bounds checks in the Add functions.
  for (int bar = 0;; ++bar) {
    const double bar_at = bar * p.beats * period;
    if (bar_at >= double(n)) break;
    for (const Hit& h : p.hits) {
      // A negative timing shift near the start is clamped to sample 0.
      const auto at = std::max<std::int64_t>(0, std::llround(bar_at + h.beat * period + hand.Shift()));
      const float g = float(hand.Velocity(h.velocity)) / 127.0f;
      switch (h.voice) {
        case Voice::kKick: AddKick(mono, at, 0.8f * g); break;
        case Voice::kSnare: AddSnare(mono, at, 0.7f * g, gen); break;
        case Voice::kClosedHat: AddHat(mono, at, 0.25f * g, 300, gen); break;
        case Voice::kOpenHat: AddHat(mono, at, 0.25f * g, 1500, gen); break;
        case Voice::kRide: AddHat(mono, at, 0.2f * g, 3000, gen); break;
      }
    }
    for (std::size_t i = 0; i < p.bass.size(); ++i) {
      // For the rock pattern's bass at 0, 2 and 2.5 the lengths are 2, 0.5 and 1.5 beats.
      const double end = i + 1 < p.bass.size() ? p.bass[i + 1] : p.beats;
      AddBass(mono, std::max<std::int64_t>(0, std::llround(bar_at + p.bass[i] * period + hand.Shift())),
              std::int64_t((end - p.bass[i]) * period), kRoots[bar % 4] + 12, 0.18f);
    }
    for (const Hit& g : p.guitar)
      AddGuitar(mono, std::max<std::int64_t>(0, std::llround(bar_at + g.beat * period + hand.Shift())),
                std::int64_t(0.75 * period), kRoots[bar % 4] + 12, 0.12f * float(hand.Velocity(g.velocity)) / 127.0f);
  }
  std::vector<float> stereo(2 * mono.size());
  // The mono mix is copied into both interleaved channels at 0.7 gain.
  for (std::size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = 0.7f * mono[i];
  return stereo;
}

// MidiBpm gives the tempo the MIDI file actually stores after rounding: 127 BPM is stored as
// 472441 µs, which reads back as about 126.99997 BPM.
double MidiBpm(double bpm) { return 60e6 / double(MicrosPerBeat(bpm)); }

std::string MidiSong(const Song& song) {
  const Pattern p = PatternOf(song.style);
  std::vector<Event> events;
  // Each note is a note-on and a later note-off; giving the off order 0 means a key released and
  // struck again at the same tick ends before it restarts.
  auto note = [&](std::int64_t tick, std::int64_t length, int channel, int key, int velocity) {
    events.push_back({tick, 1, {std::uint8_t(0x90 | channel), std::uint8_t(key), std::uint8_t(velocity)}});
    events.push_back({tick + length, 0, {std::uint8_t(0x80 | channel), std::uint8_t(key), 0}});
  };
  const std::uint32_t tempo = MicrosPerBeat(song.bpm);
  // The tempo meta event is FF 51 with length 3 and the tempo's three bytes big-endian.
  events.push_back({0, -1, {0xFF, 0x51, 3, std::uint8_t(tempo >> 16), std::uint8_t(tempo >> 8), std::uint8_t(tempo)}});
  events.push_back({0, -1, {0xC0, 0}});    // channel 1: acoustic grand piano
  events.push_back({0, -1, {0xC1, 33}});   // channel 2: fingered electric bass
  events.push_back({0, -1, {0xC2, 48}});   // channel 3: string ensemble
  // Controller 7 on the third channel sets the strings' volume to 50.
  events.push_back({0, -1, {0xB2, 7, 50}});
  if (!p.guitar.empty()) events.push_back({0, -1, {0xC3, 30}});  // channel 4: distortion guitar
  const std::int64_t bar_ticks = std::int64_t(p.beats) * kTicksPerBeat;
  // Only whole bars are written: 10 seconds at 120 BPM is 20 beats, or 5 bars of 4, and a
  // remainder is dropped.
  const double beats_total = song.seconds * song.bpm / 60.0;
  const auto bars = std::int64_t(beats_total / p.beats);
  auto tick_of = [](double beat) { return std::int64_t(std::llround(beat * kTicksPerBeat)); };
  Hand hand(p);
  // Hand shifts are in samples and are converted to ticks: at 120 BPM one sample is 2 * 480 /
  // 44100, about 0.022 ticks.
  const double ticks_per_sample = song.bpm / 60.0 * kTicksPerBeat / kRate;
  auto played = [&](std::int64_t tick) {
    return std::max<std::int64_t>(0, tick + std::llround(hand.Shift() * ticks_per_sample));
  };
  for (std::int64_t bar = 0; bar < bars; ++bar) {
    const std::int64_t at = bar * bar_ticks;
    const int chord = int(bar % 4);
    // Drums go on channel index 9, the General MIDI percussion channel, each 60 ticks long.
    for (const Hit& h : p.hits) note(played(at + tick_of(h.beat)), 60, 9, GmNote(h.voice), hand.Velocity(h.velocity));
    for (std::size_t i = 0; i < p.bass.size(); ++i) {
      const double end = i + 1 < p.bass.size() ? p.bass[i + 1] : p.beats;
      // Bass notes end 20 ticks before the next one starts so that no two overlap.
      note(played(at + tick_of(p.bass[i])), tick_of(end - p.bass[i]) - 20, 1, kRoots[chord], 100);
    }
    for (double c : p.chord)
      for (int key : kChords[chord]) note(at + tick_of(c), kTicksPerBeat / 2, 0, key, 70);
    // Strings hold the bar's triad an octave lower for the whole bar, less 10 ticks.
    for (int key : kChords[chord]) note(at, bar_ticks - 10, 2, key - 12, 60);
    for (const Hit& g : p.guitar) {
      const std::int64_t tick = played(at + tick_of(g.beat));
      const int velocity = hand.Velocity(g.velocity);
      // The power chord is the root an octave up, the fifth above that, and the octave above that.
      for (int key : {kRoots[chord] + 12, kRoots[chord] + 19, kRoots[chord] + 24})
        note(tick, kTicksPerBeat * 3 / 4, 3, key, velocity);
    }
  }
  // A stable sort keeps insertion order among events with the same tick and order.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::string track;
  std::int64_t last = 0;
  for (const Event& e : events) {
    // After the sort, ticks never decrease, so every delta is zero or more.
    PutVariable(track, std::uint32_t(e.tick - last));
    last = e.tick;
    if (e.bytes[0] == 0xFF) {
      track += char(0xFF);
      track += char(e.bytes[1]);
      // The stored one-byte length of a meta event is written out as a variable-length number.
      PutVariable(track, std::uint32_t(e.bytes[2]));
      track.append(e.bytes.begin() + 3, e.bytes.end());
    } else {
      // Every channel message is written with its status byte, without running status.
      track.append(e.bytes.begin(), e.bytes.end());
    }
  }
  PutVariable(track, kTicksPerBeat);  // a beat of silence, then the end
  track += "\xFF\x2F";
  track += char(0);
  // The header chunk has length 6 and holds format 0, one track and 480 ticks per beat.
  std::string file = "MThd";
  PutBig(file, 6, 4);
  PutBig(file, 0, 2);
  PutBig(file, 1, 2);
  PutBig(file, kTicksPerBeat, 2);
  file += "MTrk";
  // The track length is written only after the whole track has been built.
  PutBig(file, std::uint32_t(track.size()), 4);
  return file + track;
}

std::string SoundFontPath() {
  const char* path = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  // Only this fixed path is checked; an empty result means no sound font was found.
  return std::filesystem::exists(path) ? path : "";
}

// RenderRecorded sets `why` on every false return, so the caller can report the reason or skip.
bool RenderRecorded(const Song& song, const std::string& folder, const std::string& wav, std::string& why) {
  const std::string font = SoundFontPath();
  if (font.empty()) {
    why = "the FluidR3 General MIDI sound font is not installed (fluid-soundfont-gm)";
    return false;
  }
  const std::string midi = folder + "/song.mid";
  {
    std::ofstream out(midi, std::ios::binary);
    out << MidiSong(song);
    if (!out) {
      why = "cannot write " + midi;
      return false;
    }
  }
  const os::ProcessResult r =
      os::RunProcess({"fluidsynth", "-n", "-i", "-q", "-g", "0.7", "-r", "44100", "-F", wav, font, midi});
  // The MIDI file is removed whether rendering succeeded or not.
  std::filesystem::remove(midi);
  // Success needs the program to have started, exited with 0 and produced the WAV.
  if (!r.started || r.exit_code != 0 || !std::filesystem::exists(wav)) {
    why = r.started ? "fluidsynth failed" : "the fluidsynth program is not installed";
    return false;
  }
  return true;
}

namespace {

// GetBig reads big-endian without bounds checks; each caller checks the size before calling it.
std::uint32_t GetBig(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | std::uint8_t(b[at + std::size_t(i)]);
  return v;
}

// GetVariable: a variable-length quantity at `at`, which moves past it;
// false past `end`.
bool GetVariable(const std::string& b, std::size_t& at, std::size_t end, std::uint32_t& v) {
  // At most four bytes (28 bits) are read, the largest length MIDI allows; a longer number fails.
  v = 0;
  for (int n = 0; n < 4; ++n) {
    if (at >= end) return false;
    const auto c = std::uint8_t(b[at++]);
    v = (v << 7) | (c & 0x7F);
    if (!(c & 0x80)) return true;
  }
  return false;
}

}  // namespace

// SteadyMidiTempo returns the BPM when every tempo event in every track agrees, and 0 when the
// tempo changes or the file cannot be parsed.
double SteadyMidiTempo(const std::string& midi_path) {
  std::ifstream in(midi_path, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 14 || b.compare(0, 4, "MThd") != 0) return 0;
  const std::uint32_t tracks = GetBig(b, 10, 2);
  // The first track starts after the header: 8 bytes for "MThd" and its length, plus that length.
  std::size_t at = 8 + GetBig(b, 4, 4);
  std::uint32_t tempo = 0;  // microseconds a beat; 0: none seen yet
  for (std::uint32_t t = 0; t < tracks; ++t) {
    if (at + 8 > b.size() || b.compare(at, 4, "MTrk") != 0) return 0;
    const std::size_t end = at + 8 + GetBig(b, at + 4, 4);
    if (end > b.size()) return 0;
    at += 8;
    std::uint8_t status = 0;
    std::uint64_t tick = 0;
    while (at < end) {
      std::uint32_t delta, length;
      // An event byte must follow the delta, so a track ending right after a delta fails.
      if (!GetVariable(b, at, end, delta) || at >= end) return 0;
      tick += delta;
      const auto first = std::uint8_t(b[at]);
      if (first == 0xFF) {  // meta event: type, length, data
        if (at + 2 > end) return 0;
        const auto type = std::uint8_t(b[at + 1]);
        at += 2;
        if (!GetVariable(b, at, end, length) || at + length > end) return 0;
        if (type == 0x51) {
          if (length != 3) return 0;
          const std::uint32_t us = GetBig(b, at, 3);
          // Before a map's first tempo it plays at 120 BPM.
          if (us == 0 || (tempo != 0 && us != tempo) || (tempo == 0 && tick > 0 && us != 500000)) return 0;
          tempo = us;
        }
        at += length;
      } else if (first == 0xF0 || first == 0xF7) {  // system exclusive
        ++at;
        if (!GetVariable(b, at, end, length) || at + length > end) return 0;
        at += length;
      } else {  // channel message, perhaps with the status of the one before
        // A data byte where an event starts reuses the previous status; if there is no previous
        // status the file is rejected.
        if (first & 0x80) status = first, ++at;
        if (status == 0) return 0;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte; the other channel
        // messages carry two.
        at += (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      }
    }
    // Parsing always resumes at the chunk's stated end.
    at = end;
  }
  // A stored 500000 µs gives 120 BPM.
  return tempo ? 60e6 / tempo : 120.0;  // a map without tempo events plays at 120 BPM
}

std::vector<ChartedSong> ChartedSongs(std::string& why) {
  namespace fs = std::filesystem;
  const fs::path root = "/usr/share/games/fretsonfire/data/songs";
  std::vector<ChartedSong> songs;
  for (const char* pack : {"muldjord", "sectoid"}) {
    std::error_code ec;
    // With the error_code form, a pack folder that is not installed gives no entries instead of
    // throwing.
    for (const fs::directory_entry& d : fs::directory_iterator(root / pack, ec)) {
      const fs::path audio = d.path() / "song.ogg";
      // A song needs both its audio and its notes file.
      if (!fs::exists(audio) || !fs::exists(d.path() / "notes.mid")) continue;
      const double bpm = SteadyMidiTempo((d.path() / "notes.mid").string());
      // Songs with a tempo change or an unreadable notes file are left out; the name is
      // pack/folder.
      if (bpm > 0) songs.push_back({std::string(pack) + "/" + d.path().filename().string(), audio.string(), bpm});
    }
  }
  // Sorting by name makes the order independent of directory iteration.
  std::sort(songs.begin(), songs.end(), [](const ChartedSong& a, const ChartedSong& b) { return a.name < b.name; });
  // why is set only when no song was found in either pack.
  if (songs.empty())
    why = "the rhythm game's song packs are not installed (fretsonfire-songs-muldjord, fretsonfire-songs-sectoid)";
  return songs;
}

}  // namespace rhythm
