// The audio of a demo song, arranged from its plan: a lead-in (under the intro
// prestart), the intro, the body with an optional breakdown, the break and an
// outro. Every beat of every section has its kick at the beat's exact frame.
#pragma once
#include "tools/demo_collection/song_plan.h"
#include "tools/demo_collection/stereo_buffer.h"

namespace demo {

// RenderSong: the whole song, LengthFrames() frames, peak-normalised below full
// scale, its lead-in, intro, break and outro softer than its body so that two
// songs overlapping in a transition leave headroom. Depends on nothing but
// the plan.
StereoBuffer RenderSong(const SongPlan& song);

}  // namespace demo
