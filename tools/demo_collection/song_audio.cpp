#include "tools/demo_collection/song_audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "tools/demo_collection/synth_voices.h"

namespace demo {

namespace {

enum class Part { kLead, kIntro, kBody, kBreakdown, kBreak, kOutro };

// The level of the parts that overlap another song, against the body's: two
// overlapping songs at the transition's volume stay below full scale.
constexpr double kEdgeGain = 0.45;
constexpr int kHeadroomRampBeats = 32;

// FloorMod / FloorDiv: remainder and quotient rounded toward minus infinity,
// so beats before the intro begin fall into bar -1, not bar 0.
int FloorMod(int a, int m) { return ((a % m) + m) % m; }
int FloorDiv(int a, int m) { return (a - FloorMod(a, m)) / m; }

// PartOf: the part of the song that beat `beat` belongs to.
Part PartOf(const SongPlan& s, int beat) {
  if (beat < s.intro_begin) return Part::kLead;
  if (beat < s.intro_end) return Part::kIntro;
  if (beat < s.break_begin) {
    return beat >= s.breakdown_begin && beat < s.breakdown_end ? Part::kBreakdown : Part::kBody;
  }
  if (beat < s.break_end) return Part::kBreak;
  return Part::kOutro;
}

// Arranger: the one-shot sounds of one song and the placing of them.
class Arranger {
 public:
  explicit Arranger(const SongPlan& s)
      : s_(s), out_(s.LengthFrames()), noise_(static_cast<uint32_t>(s.audio_seed ^ (s.audio_seed >> 32))) {
    const SongStyle& st = s.style;
    const double p = Period();
    kick_ = MakeKick(st.kick_pitch, st.kick_decay, noise_);
    open_hat_ = MakeHat(0.06, 0.25, noise_);
    closed_hat_ = MakeHat(0.016, -0.3, noise_);
    clap_ = MakeClap(noise_);
    crash_ = MakeCrash(noise_);
    const double bass_len = st.bass_pattern == 1 ? 0.2 * p : (st.bass_pattern == 2 ? 0.3 * p : 0.42 * p);
    for (int c = 0; c < 4; ++c) {
      bass_[static_cast<size_t>(c)] = MakeBassNote(MidiFrequency(BassNote(c)), bass_len, st.pad_brightness);
      stab_[static_cast<size_t>(c)] = MakeChord(ChordFrequencies(c), 0.35 * p, st.pad_brightness, 0.004);
    }
  }

  // Render: every beat of the song and the final hit, normalised; call once.
  StereoBuffer Render() {
    for (int b = 0; b < s_.last_beat; ++b) Beat(b);
    FinalHit();
    const float peak = out_.Peak();
    if (peak > 0.0f) out_.Scale(0.89f / peak);
    LeaveMixingHeadroom();
    return std::move(out_);
  }

 private:
  // LeaveMixingHeadroom: as dance tracks made for mixing do, the parts that
  // overlap another song in a transition play softer than the body: the
  // lead-in and the intro, and everything from 8 beats before the break
  // begin (where an incoming song's prestart starts) on. The intro ramps up
  // over the 32 beats after its end, so the outgoing song's continue time
  // still finds headroom; the body ramps down over the 8 beats before that.
  void LeaveMixingHeadroom() {
    const double up_from = static_cast<double>(s_.BeatFrame(s_.intro_end));
    const double up_to = static_cast<double>(s_.BeatFrame(s_.intro_end + kHeadroomRampBeats));
    const double down_from = static_cast<double>(s_.BeatFrame(s_.break_begin - 16));
    const double down_to = static_cast<double>(s_.BeatFrame(s_.break_begin - 8));
    auto ramp = [](double x, double from, double to) {
      if (x <= from) return 0.0;
      if (x >= to) return 1.0;
      return (x - from) / (to - from);
    };
    for (int64_t f = 0; f < out_.Frames(); ++f) {
      const double x = static_cast<double>(f);
      const double body = std::min(ramp(x, up_from, up_to), 1.0 - ramp(x, down_from, down_to));
      const auto gain = static_cast<float>(kEdgeGain + (1.0 - kEdgeGain) * std::max(0.0, body));
      out_.samples[static_cast<size_t>(2 * f)] *= gain;
      out_.samples[static_cast<size_t>(2 * f + 1)] *= gain;
    }
  }

  // Period: one beat in seconds.
  double Period() const { return static_cast<double>(s_.period_ticks) / kTicksPerSecond; }

  // At: the frame `fraction` of a beat after beat `beat`; whole beats are exact.
  int64_t At(int beat, double fraction) const {
    return s_.BeatFrame(beat) + std::llround(fraction * static_cast<double>(s_.period_ticks) * 4.41);
  }

  // Chord / PosInBar: the chord (0..3) and the beat within its bar (0..3) at
  // `beat`; bars count from the intro begin.
  int Chord(int beat) const { return FloorMod(FloorDiv(beat - s_.intro_begin, 4), 4); }
  int PosInBar(int beat) const { return FloorMod(beat - s_.intro_begin, 4); }

  // BassNote: the chord's root as a MIDI note in the second octave.
  int BassNote(int chord) const {
    int note = s_.style.root - 24 + s_.style.chord_roots[static_cast<size_t>(chord)];
    if (note > 45) note -= 12;
    return note;
  }

  // ChordFrequencies: the four notes (a seventh chord) of chord `chord`.
  std::vector<double> ChordFrequencies(int chord) const {
    const int root = s_.style.root + s_.style.chord_roots[static_cast<size_t>(chord)];
    const bool minor = s_.style.chord_minor[static_cast<size_t>(chord)];
    return {MidiFrequency(root), MidiFrequency(root + (minor ? 3 : 4)), MidiFrequency(root + 7),
            MidiFrequency(root + (minor ? 10 : 11))};
  }

  // Kick: the kick with its attack exactly on the beat's frame.
  void Kick(int beat, float gain) { out_.Mix(kick_, s_.BeatFrame(beat), gain); }

  // Hats: the off-beat open hat, with closed hats on the sixteenths around it.
  void Hats(int beat, bool sixteenths, float gain) {
    out_.Mix(open_hat_, At(beat, 0.5), 0.55f * gain);
    if (sixteenths) {
      out_.Mix(closed_hat_, At(beat, 0.25), 0.3f * gain);
      out_.Mix(closed_hat_, At(beat, 0.75), 0.3f * gain);
    }
  }

  // Bass: the bass line's notes within one beat, by the song's pattern.
  void Bass(int beat) {
    const StereoBuffer& note = bass_[static_cast<size_t>(Chord(beat))];
    switch (s_.style.bass_pattern) {
      case 1:
        for (double f : {0.25, 0.5, 0.75}) out_.Mix(note, At(beat, f), 0.45f);
        break;
      case 2:
        out_.Mix(note, At(beat, 0.0), 0.4f);
        out_.Mix(note, At(beat, 0.5), 0.45f);
        break;
      default:
        out_.Mix(note, At(beat, 0.5), 0.5f);
        break;
    }
  }

  // Stab: an off-beat chord stab on the second and fourth beat of a bar.
  void Stab(int beat) {
    const int pos = PosInBar(beat);
    if (pos == 1 || pos == 3) out_.Mix(stab_[static_cast<size_t>(Chord(beat))], At(beat, 0.5), 0.3f);
  }

  // Vox: a sung note every two beats, drawn from the bar's chord.
  void Vox(int beat) {
    if (PosInBar(beat) % 2 != 0) return;
    const int chord = Chord(beat);
    const bool minor = s_.style.chord_minor[static_cast<size_t>(chord)];
    const int intervals[] = {0, minor ? 3 : 4, 7};
    const int note = s_.style.root + 12 + s_.style.chord_roots[static_cast<size_t>(chord)] +
                     intervals[FloorMod(beat / 2, 3)];
    auto it = vox_.find(note);
    if (it == vox_.end()) it = vox_.emplace(note, MakeVoxNote(MidiFrequency(note), 1.8 * Period())).first;
    out_.Mix(it->second, At(beat, 0.0), 0.35f);
  }

  // Pad: a sustained chord over the whole bar, started on its first beat.
  void Pad(int beat) {
    if (PosInBar(beat) != 0) return;
    const int chord = Chord(beat);
    auto it = pads_.find(chord);
    if (it == pads_.end()) {
      it = pads_.emplace(chord, MakeChord(ChordFrequencies(chord), 4.0 * Period(), 0.5 * s_.style.pad_brightness, 0.25))
               .first;
    }
    out_.Mix(it->second, At(beat, 0.0), 0.5f);
  }

  // Riser: a noise swell from `first_beat` over `beats` beats.
  void Riser(int first_beat, int beats) {
    StereoBuffer riser = MakeRiser(beats * Period(), noise_);
    out_.Mix(riser, s_.BeatFrame(first_beat), 0.5f);
  }

  // Beat: everything that starts within beat `b`, by the part it lies in and
  // the section's sound flags (a flag is set exactly when its sound plays).
  void Beat(int b) {
    const bool sixteenths = s_.style.hat_pattern == 1;
    switch (PartOf(s_, b)) {
      case Part::kLead:
        if (b == 0) Riser(0, s_.intro_begin);
        out_.Mix(closed_hat_, At(b, 0.5), 0.35f);
        break;
      case Part::kIntro:
        Kick(b, 1.0f);
        Hats(b, sixteenths && b - s_.intro_begin >= 8, 1.0f);
        if (s_.intro.bass) Bass(b);
        if (s_.intro.melody) Stab(b);
        if (s_.intro.vocal) Vox(b);
        break;
      case Part::kBody: {
        const int phrase = FloorDiv(b - s_.intro_end, 32);
        Kick(b, 1.0f);
        if (PosInBar(b) % 2 == 1) out_.Mix(clap_, At(b, 0.0), 0.45f);
        Hats(b, sixteenths || phrase > 0, 1.0f);
        Bass(b);
        if (phrase > 0 || s_.breakdown_begin < 0) Stab(b);
        if (s_.style.vox && phrase % 2 == 1) Vox(b);
        break;
      }
      case Part::kBreakdown:
        Pad(b);
        if (s_.style.vox) Vox(b);
        if (b >= s_.breakdown_begin + 16) out_.Mix(closed_hat_, At(b, 0.5), 0.25f);
        if (b == s_.breakdown_end - 8) Riser(b, 8);
        break;
      case Part::kBreak:
        Kick(b, 1.0f);
        if (PosInBar(b) % 2 == 1) out_.Mix(clap_, At(b, 0.0), 0.4f);
        Hats(b, sixteenths, 1.0f);
        if (s_.brk.bass) Bass(b);
        if (s_.brk.melody) Stab(b);
        if (s_.brk.vocal) Vox(b);
        break;
      case Part::kOutro: {
        const float fade = 1.0f - 0.4f * static_cast<float>(b - s_.break_end) /
                                      static_cast<float>(std::max(1, s_.last_beat - s_.break_end));
        Kick(b, fade);
        Hats(b, false, fade);
        break;
      }
    }
  }

  // FinalHit: the last kick with a crash and a long chord, ringing into the tail.
  void FinalHit() {
    Kick(s_.last_beat, 0.7f);
    out_.Mix(crash_, s_.BeatFrame(s_.last_beat), 0.6f);
    StereoBuffer chord = MakeChord(ChordFrequencies(0), 1.4, 0.3, 0.002);
    out_.Mix(chord, s_.BeatFrame(s_.last_beat), 0.4f);
  }

  const SongPlan& s_;
  StereoBuffer out_;
  NoiseSource noise_;
  StereoBuffer kick_, open_hat_, closed_hat_, clap_, crash_;
  std::array<StereoBuffer, 4> bass_;
  std::array<StereoBuffer, 4> stab_;
  std::map<int, StereoBuffer> vox_;
  std::map<int, StereoBuffer> pads_;
};

}  // namespace

StereoBuffer RenderSong(const SongPlan& song) { return Arranger(song).Render(); }

}  // namespace demo
