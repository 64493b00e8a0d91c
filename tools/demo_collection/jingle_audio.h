// The demo jingles: short station idents (a whoosh, a bell motif and a final
// hit), some with a continue point on their final hit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/demo_collection/song_plan.h"
#include "tools/demo_collection/stereo_buffer.h"

namespace demo {

struct JinglePlan {
  int number = 0;          // 1-based; also the row order
  std::string folder;      // "" for the jingles root itself, else one folder name
  std::string file_stem;
  bool mp3 = false;
  int64_t hit_ticks = 0;   // the final hit, where a continue point goes
  int64_t length_ticks = 0;
  bool has_continue = false;
  uint64_t seed = 0;

  std::string FileName() const { return file_stem + (mp3 ? ".mp3" : ".wav"); }
  int64_t LengthFrames() const { return FrameOfTicks(length_ticks); }
};

// PlanJingles: `count` jingles; every other one has a continue point, the
// first one has. The same seed gives the same plans.
std::vector<JinglePlan> PlanJingles(uint64_t seed, int count, bool mp3);

// RenderJingle: the jingle's audio, LengthFrames() frames, peak-normalised.
StereoBuffer RenderJingle(const JinglePlan& jingle);

}  // namespace demo
