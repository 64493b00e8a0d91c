// The plans of a full demo make a collection worth mixing: songs of one and a
// half to three minutes, tempi clustered so that a strict random mix always
// finds a next song, a few far outliers at the edges of 118-132 BPM, and a
// plan whose tempi, markers and sounds do not change with the song length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/demo_collection/song_plan.h"

namespace {

// A strict random mix with 20 songs to ignore leaves out the songs of the
// last 18 rows and the last row's once more; 19 fitting songs always leave
// one to pick.
constexpr int kSongsAMixLeavesOut = 18;

double Bpm(const demo::SongPlan& s) { return 60.0 * demo::kTicksPerSecond / static_cast<double>(s.period_ticks); }

bool DrumsOnlyIntro(const demo::SongPlan& s) { return !s.intro.bass && !s.intro.vocal && !s.intro.melody; }

std::vector<demo::SongPlan> FullPlan(uint64_t seed) {
  demo::PlanOptions options;
  options.seed = seed;
  return demo::PlanSongs(options);
}

TEST(DemoPlan, FullDemoSongsLastOneAndAHalfToThreeMinutes) {
  const std::vector<demo::SongPlan> songs = FullPlan(1);
  ASSERT_EQ(songs.size(), 46u);
  for (const demo::SongPlan& s : songs) {
    SCOPED_TRACE(s.file_stem);
    const double seconds = static_cast<double>(s.LengthFrames()) / demo::kSampleRate;
    EXPECT_TRUE(seconds >= 80 && seconds <= 190) << seconds;
    // The breakdown lies inside the body; a skip range, when set, is the breakdown.
    EXPECT_GT(s.breakdown_begin, s.intro_end);
    EXPECT_LT(s.breakdown_end, s.break_begin);
    if (s.skip_begin >= 0) {
      EXPECT_EQ(s.skip_begin, s.breakdown_begin);
      EXPECT_EQ(s.skip_end, s.breakdown_end);
    }
  }
}

// For every song as the tempo of a mix (window +-2 BPM, open, inside the
// collection's rounded bounds, as the player queries): a clustered song's
// window holds well over the 19 songs a strict mix needs whose intro is drums
// only (and so fits after any break); an outlier's window holds no other song
// at all, nor does any clustered window hold an outlier.
TEST(DemoPlan, TempiClusterSoAStrictMixAlwaysFindsASong) {
  for (uint64_t seed : {1u, 2u, 3u, 7u, 42u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<demo::SongPlan> songs = FullPlan(seed);
    std::vector<double> bpms;
    for (const demo::SongPlan& s : songs) bpms.push_back(Bpm(s));
    const auto [min, max] = std::minmax_element(bpms.begin(), bpms.end());
    EXPECT_TRUE(*min >= 117.9 && *min <= 118.5) << *min;
    EXPECT_TRUE(*max >= 131.5 && *max <= 132.1) << *max;
    const double db_min = std::round(*min), db_max = std::round(*max);

    const auto clustered = [&](size_t i) {
      return bpms[i] > demo::kClusterLow - 0.1 && bpms[i] < demo::kClusterHigh + 0.1;
    };
    int outliers = 0;
    for (size_t i = 0; i < songs.size(); ++i) {
      const double low = std::max(bpms[i] - 2, db_min), high = std::min(bpms[i] + 2, db_max);
      int fitting = 0, others = 0, far = 0;
      for (size_t k = 0; k < songs.size(); ++k) {
        if (k == i || !(bpms[k] > low && bpms[k] < high)) continue;
        ++others;
        if (!clustered(k)) ++far;
        if (DrumsOnlyIntro(songs[k])) ++fitting;
      }
      if (clustered(i)) {
        EXPECT_GE(fitting, kSongsAMixLeavesOut + 6) << bpms[i];
        EXPECT_EQ(far, 0) << bpms[i];
      } else {
        ++outliers;
        EXPECT_EQ(others, 0) << bpms[i];
      }
    }
    EXPECT_EQ(outliers, 4);
  }
}

// Short test songs have the tempi, marker kinds and sounds of the full songs.
TEST(DemoPlan, SongLengthChangesNoTempoMarkerKindOrSound) {
  demo::PlanOptions full;
  full.seed = 3;
  demo::PlanOptions short_songs = full;
  short_songs.body_beats = 16;
  const std::vector<demo::SongPlan> a = demo::PlanSongs(full);
  const std::vector<demo::SongPlan> b = demo::PlanSongs(short_songs);
  ASSERT_EQ(a.size(), b.size());
  const auto sounds = [](const demo::SectionSounds& x) {
    return std::vector<bool>{x.fade, x.bass, x.vocal, x.melody, x.beats};
  };
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE(a[i].file_stem);
    EXPECT_EQ(a[i].period_ticks, b[i].period_ticks);
    EXPECT_EQ(a[i].start_ticks, b[i].start_ticks);
    EXPECT_EQ(a[i].file_stem, b[i].file_stem);
    EXPECT_EQ(sounds(a[i].intro), sounds(b[i].intro));
    EXPECT_EQ(sounds(a[i].brk), sounds(b[i].brk));
    EXPECT_EQ(a[i].prestart_beats, b[i].prestart_beats);
    EXPECT_EQ(a[i].intro_end - a[i].intro_begin, b[i].intro_end - b[i].intro_begin);
    EXPECT_EQ(a[i].intro_loop.beats, b[i].intro_loop.beats);
    EXPECT_EQ(a[i].intro_loop.repeat, b[i].intro_loop.repeat);
    EXPECT_EQ(a[i].break_loop.beats, b[i].break_loop.beats);
    EXPECT_EQ(a[i].break_loop.repeat, b[i].break_loop.repeat);
    EXPECT_EQ(a[i].mute_beats, b[i].mute_beats);
    EXPECT_EQ(a[i].continue_beats > 0, b[i].continue_beats > 0);
    EXPECT_EQ(a[i].skip_begin >= 0, b[i].skip_begin >= 0);
    EXPECT_EQ(a[i].intro_list, b[i].intro_list);
    EXPECT_EQ(a[i].break_list, b[i].break_list);
    EXPECT_EQ(a[i].mp3, b[i].mp3);
    EXPECT_EQ(a[i].audio_seed, b[i].audio_seed);
  }
}

}  // namespace
