// The generated audio against its rows: a kick attack at every beat the
// player's grids and markers point to, exact to a few samples, and MP3 songs
// that decode gaplessly to the same frames as their WAV twins.
#include <gtest/gtest.h>

#include <cmath>

#include "common/time_text.h"
#include "demo_test_support.h"
#include "platform/os/native_path.h"

namespace {

struct Mark {
  double seconds;
  std::string what;
};

// MarkedBeats: every time of a music row at which a beat must sound: the
// evenly spaced 32-beat grid of both sections (as far as it lies inside the
// section in the file), the section, loop and skip markers, the listed beats,
// the mute and the continue point.
std::vector<Mark> MarkedBeats(const demo_test::Row& r) {
  auto t = [&r](int c) { return ParseTime(r.text[static_cast<size_t>(c)]); };
  std::vector<Mark> marks;
  // Columns: 6/7 intro, 14/15 break, 30..33 loops, 34/35 repeats, 8/16 lists,
  // 28 mute, 29 continue, 36/37 skip.
  for (auto [b, e, lb, le, rep, list] : {std::array{6, 7, 30, 31, 34, 8}, std::array{14, 15, 32, 33, 35, 16}}) {
    double span = t(e) - t(b);
    if (!r.text[static_cast<size_t>(lb)].empty()) {
      span += std::stoi(r.text[static_cast<size_t>(rep)]) * (t(le) - t(lb));
      marks.push_back({t(lb), "loop begin"});
      marks.push_back({t(le), "loop end"});
    }
    const double interval = span / 32;
    for (int k = 0; k < 32; ++k) {
      const double at = t(b) + interval * k;
      if (at <= t(e) + 1e-9) marks.push_back({at, "grid beat " + std::to_string(k + 1)});
    }
    marks.push_back({t(e), "section end"});
    std::string l = r.text[static_cast<size_t>(list)];
    for (size_t at; (at = l.find('\\')) != std::string::npos; l.erase(0, at + 2)) {
      marks.push_back({ParseTime(l.substr(0, at)), "listed beat"});
    }
  }
  if (!r.text[28].empty()) marks.push_back({t(15) - t(28), "mute point"});
  if (!r.text[29].empty()) marks.push_back({t(15) + t(29), "continue point"});
  if (!r.text[36].empty()) {
    marks.push_back({t(36), "skip begin"});
    marks.push_back({t(37), "skip end"});
  }
  return marks;
}

// CheckKicksAtMarks: every marked beat of every song of `c` has a kick attack
// within 3 frames of the frame its time maps to. In full songs the skip range
// covers the drumless breakdown, so its begin has no kick.
void CheckKicksAtMarks(const demo::DemoCollection& c, bool skip_begin_has_kick) {
  const auto rows = demo_test::ReadRows(c.data_folder + "database.sqlite", "SELECT * FROM music ORDER BY id");
  ASSERT_EQ(rows.size(), c.songs.size());
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text[22]);
    const demo_test::Audio audio = demo_test::ReadWav(os::NativePath(c.roots.music + r.text[22]));
    EXPECT_EQ(audio.rate, 44100);
    EXPECT_EQ(audio.channels, 2);
    const std::vector<Mark> marks = MarkedBeats(r);
    EXPECT_GE(marks.size(), 40u);
    for (const Mark& m : marks) {
      if (m.what == "skip begin" && !skip_begin_has_kick) continue;
      const int64_t frame = demo_test::FrameOfSeconds(m.seconds);
      ASSERT_LT(frame + 1000, static_cast<int64_t>(audio.mono.size())) << m.what;
      double strength = 0;
      const int offset = demo_test::OnsetOffset(audio.mono, frame, 441, strength);
      EXPECT_LE(std::abs(offset), 3) << m.what << " at " << m.seconds << " s";
      EXPECT_GT(strength, 20.0) << m.what << " at " << m.seconds << " s";
    }
  }
}

TEST(DemoAudio, KicksSoundExactlyAtEveryMarkedBeat) {
  CheckKicksAtMarks(demo_test::Generate("beats", demo_test::ShortOptions(6, 4, false)), true);
}

TEST(DemoAudio, FullSongsKeepTheirBeatsExactToTheEnd) {
  auto options = demo_test::ShortOptions(3, 14, false);
  options.body_beats = 0;
  CheckKicksAtMarks(demo_test::Generate("beats-full", options), false);
}

// The measure itself finds a hit that lies away from where it is looked for,
// so the check above would catch beats laid a few milliseconds off.
TEST(DemoAudio, OnsetMeasureLocatesAShiftedHit) {
  std::vector<float> mono(20000, 0.0f);
  for (int i = 0; i < 2000; ++i) {
    mono[static_cast<size_t>(10000 + i)] = static_cast<float>(std::sin(i * 0.02) * std::exp(-i / 400.0) +
                                                            (i < 50 ? 0.3 * ((i * 7919) % 13 - 6) / 6.0 : 0.0));
  }
  double strength = 0;
  EXPECT_NEAR(demo_test::OnsetOffset(mono, 10220, 441, strength), -220, 3);
  EXPECT_NEAR(demo_test::OnsetOffset(mono, 9900, 441, strength), 100, 3);
}

TEST(DemoAudio, JinglesHitAtTheirContinuePoint) {
  const demo::DemoCollection c = demo_test::Generate("jingle-hits", demo_test::ShortOptions(1, 8, false));
  const auto rows = demo_test::ReadRows(c.data_folder + "jingles.sqlite", "SELECT filename, continue FROM jingles");
  int checked = 0;
  for (const auto& r : rows) {
    if (r.text[1].empty()) continue;
    const demo_test::Audio audio = demo_test::ReadWav(os::NativePath(c.roots.jingles + r.text[0]));
    double strength = 0;
    const int offset = demo_test::OnsetOffset(audio.mono, demo_test::FrameOfSeconds(ParseTime(r.text[1])), 441, strength);
    EXPECT_LE(std::abs(offset), 3) << r.text[0];
    EXPECT_GT(strength, 20.0) << r.text[0];
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(DemoAudio, Mp3SongsDecodeGaplesslyToTheirWavTwins) {
  // The same seed without MP3s makes the same songs as WAV files.
  const demo::DemoCollection mp3 = demo_test::Generate("mp3", demo_test::ShortOptions(6, 4, true));
  const demo::DemoCollection wav = demo_test::Generate("mp3-twin", demo_test::ShortOptions(6, 4, false));
  const auto rows = demo_test::ReadRows(mp3.data_folder + "database.sqlite", "SELECT filename, introstart, breakend FROM music ORDER BY id");
  int checked = 0;
  for (const auto& r : rows) {
    if (!r.text[0].ends_with(".mp3")) continue;
    SCOPED_TRACE(r.text[0]);
    const std::string twin = r.text[0].substr(0, r.text[0].size() - 4) + ".wav";
    const demo_test::Audio decoded = demo_test::DecodeMp3(os::NativePath(mp3.roots.music + r.text[0]));
    const demo_test::Audio original = demo_test::ReadWav(os::NativePath(wav.roots.music + twin));
    ASSERT_FALSE(original.mono.empty());
    EXPECT_EQ(decoded.mono.size(), original.mono.size());
    // No delay: the decoded audio lines up with the original at lag 0.
    const int64_t from = demo_test::FrameOfSeconds(ParseTime(r.text[1]));
    int best_lag = 999;
    double best = -1e300;
    for (int lag = -64; lag <= 64; ++lag) {
      double sum = 0;
      for (int64_t i = from; i < from + 8192 && i + lag < static_cast<int64_t>(decoded.mono.size()); ++i) {
        if (i + lag >= 0) sum += original.mono[static_cast<size_t>(i)] * decoded.mono[static_cast<size_t>(i + lag)];
      }
      if (sum > best) {
        best = sum;
        best_lag = lag;
      }
    }
    EXPECT_EQ(best_lag, 0);
    for (int col : {1, 2}) {
      double strength = 0;
      const int offset =
          demo_test::OnsetOffset(decoded.mono, demo_test::FrameOfSeconds(ParseTime(r.text[static_cast<size_t>(col)])), 441, strength);
      EXPECT_LE(std::abs(offset), 32) << r.text[static_cast<size_t>(col)];
    }
    ++checked;
  }
  EXPECT_GE(checked, 2);
}

}  // namespace
