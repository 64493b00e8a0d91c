/*
 * Plans and renders the demo jingles. PlanJingles draws every jingle's timing and its own seed
 * from one generator. RenderJingle rebuilds the audio from that seed alone, so a jingle sounds the
 * same whatever order jingles are rendered in. The sound layers a noise sweep, a rising four-note
 * bell motif, and a kick, crash and bell chord at the hit, then normalises the peak.
 */
#include "tools/demo_collection/jingle_audio.h"

#include <cmath>

#include "tools/demo_collection/demo_random.h"
#include "tools/demo_collection/synth_voices.h"

namespace demo {

namespace {

const std::vector<std::string> kJingleNames = {"Station ID", "Night Shift", "Top of the Hour", "Nonstop Mix",
                                               "Back to Back", "Deep Hours"};

}  // namespace

std::vector<JinglePlan> PlanJingles(uint64_t seed, int count, bool mp3) {
  // XORing in a fixed constant starts the jingle generator from a different state than a generator
  // seeded with the plain seed.
  DemoRandom rng(seed ^ 0x6a696e676c6573ULL);
  std::vector<JinglePlan> jingles;
  for (int i = 0; i < count; ++i) {
    JinglePlan j;
    j.number = i + 1;
    j.folder = i % 2 == 0 ? "" : "Idents";
    j.file_stem = kJingleNames[static_cast<size_t>(i) % kJingleNames.size()];
    // Names repeat after the sixth jingle and then get their number, e.g. the seventh (i = 6) is
    // "Station ID 7".
    if (i >= static_cast<int>(kJingleNames.size())) j.file_stem += " " + std::to_string(i + 1);
    j.mp3 = mp3 && i % 4 == 3;
    // With k in 0..12, k = 4 gives 25000 ticks; the length then adds 15000 to 20000 ticks after
    // the hit.
    j.hit_ticks = 20000 + 1250 * rng.Int(0, 12);  // 2.0 .. 3.5 s
    j.length_ticks = j.hit_ticks + 15000 + 1000 * rng.Int(0, 5);
    j.has_continue = i % 2 == 0;
    j.seed = rng.Next();
    jingles.push_back(std::move(j));
  }
  return jingles;
}

StereoBuffer RenderJingle(const JinglePlan& j) {
  DemoRandom rng(j.seed);
  NoiseSource noise(static_cast<uint32_t>(j.seed));
  StereoBuffer out(j.LengthFrames());
  const double hit = static_cast<double>(j.hit_ticks) / kTicksPerSecond;
  // The whoosh leads into the hit.
  out.Mix(MakeSweep(hit, noise), 0, 0.6f);
  // A rising bell motif, a note every quarter second before the hit.
  const int root = rng.Int(67, 74);
  const int steps[] = {0, 4, 7, 12, 16};
  for (int k = 0; k < 4; ++k) {
    // The notes start one second before the hit and are 0.25 s apart, so the fourth (k = 3) lands
    // 0.25 s before the hit.
    const double at = hit - 1.0 + 0.25 * k;
    out.Mix(MakeBell(MidiFrequency(root + steps[k]), 1.2), FrameOfTicks(std::llround(at * kTicksPerSecond)), 0.5f);
  }
  // The final hit: a low kick, a crash and a bell chord.
  const int64_t hit_frame = FrameOfTicks(j.hit_ticks);
  out.Mix(MakeKick(48.0, 0.2, noise), hit_frame, 0.9f);
  out.Mix(MakeCrash(noise), hit_frame, 0.5f);
  // The chord sits an octave below the motif root: root, fifth and the major tenth above it.
  for (int step : {0, 7, 16}) out.Mix(MakeBell(MidiFrequency(root - 12 + step), 1.6), hit_frame, 0.4f);
  const float peak = out.Peak();
  // Scaling the peak to 0.89 leaves headroom; a silent buffer is left unscaled to avoid dividing
  // by zero.
  if (peak > 0.0f) out.Scale(0.89f / peak);
  return out;
}

}  // namespace demo
