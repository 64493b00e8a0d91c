// The preview on the engine's dummy output: Play turns to Stop, the cursor follows the
// sound, the preview ends at the selection or view end and the cursor returns, the skip
// range is jumped, and Play refuses to start inside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "common/audio_library.h"
#include "common/time_text.h"
#include "platform/os/native_path.h"
#include "tests/waveview/wave_host.h"

namespace wavetest {
namespace {

class WavePreview : public WaveViewTest {
 protected:
  // PlayThrough: pumps until the preview has stopped by itself, collecting the cursor
  // times seen meanwhile.
  std::vector<double> PlayThrough(int limitMs) {
    std::vector<double> seen;
    PumpUntil(
        [&] {
          seen.push_back(LabelTime(WaveLabel::Cursor));
          return Text(kPlay) == "Play";
        },
        limitMs);
    return seen;
  }
};

TEST_F(WavePreview, SelectionPlaysToItsEndAndTheCursorReturns) {
  Load(ToneFile(3.0));
  // Most of the file (1.7 s): long enough for the preview's ticks to see it
  // playing however late a loaded machine runs them.
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 100);
  OnCanvasSelectEvent(gui::kTypeMouseMove, 500);
  OnCanvasSelectEvent(gui::kTypeLeftButtonUp, 500);
  const std::string begin = Text(kSelectionBegin);
  const double end = LabelTime(WaveLabel::SelectionEnd);
  OnPlayButton();
  EXPECT_EQ(Text(kPlay), "Stop");
  EXPECT_TRUE(Enabled(kPlay));
  for (int g : {kZoomOut, kZoomFull, kZoomToSelection}) EXPECT_FALSE(Enabled(g)) << g;
  EXPECT_EQ(WaveView.viewIsFull, 1);

  const std::vector<double> seen = PlayThrough(kPatienceMs);
  ASSERT_EQ(Text(kPlay), "Play") << "the preview ended by itself";
  bool inside = false;
  for (double t : seen) inside = inside || (t > ParseTime(begin) && t < end);
  EXPECT_TRUE(inside) << "the cursor label followed the sound";
  EXPECT_EQ(Text(kCursorLabel), begin);
  EXPECT_TRUE(Enabled(kZoomToSelection));
  EXPECT_EQ(WaveView.skipSync, 0u);
}

TEST_F(WavePreview, WithoutSelectionPlaysToTheViewEndAndTheCursorReturnsToItsColumn) {
  Load(ToneFile(3.0));
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 650);
  OnCanvasSelectEvent(gui::kTypeLeftButtonUp, 650);
  gui::SetGadgetText(kCursorLabel, FormatTime(LabelTime(WaveLabel::Cursor) + 0.002));  // inside the column
  TogglePreview();
  EXPECT_EQ(Text(kPlay), "Stop");
  PlayThrough(kPatienceMs);
  ASSERT_EQ(Text(kPlay), "Play");
  EXPECT_EQ(Text(kCursorLabel), ColumnTime(650));
  EXPECT_FALSE(Enabled(kZoomOut)) << "the whole file is in view";
}

// The load opens the file once; the preview's stream is opened by the first Play, kept for
// the next, and dropped by the next load. A file gone since the load plays nothing.
TEST_F(WavePreview, ThePreviewStreamIsOpenedByTheFirstPlay) {
  const std::string file = WavFile("opened-once", audio_test::Tone(330.0, 44100, 2 * 44100, 0.5f));
  Load(file);
  EXPECT_EQ(WaveView.playStream, 0u);
  OnPlayButton();
  const HSTREAM first = WaveView.playStream;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(Text(kPlay), "Stop");
  OnPlayButton();
  OnPlayButton();
  EXPECT_EQ(WaveView.playStream, first);
  StopPreview();
  Load(file);
  EXPECT_EQ(WaveView.playStream, 0u);
  std::filesystem::remove(os::NativePath(file));
  OnPlayButton();
  EXPECT_EQ(WaveView.playStream, 0u);
  EXPECT_EQ(Text(kPlay), "Play");
}

TEST_F(WavePreview, PlayAgainStopsIt) {
  Load(ToneFile(3.0));
  OnPlayButton();
  ASSERT_EQ(Text(kPlay), "Stop");
  OnPlayButton();
  EXPECT_EQ(Text(kPlay), "Play");
  EXPECT_EQ(Text(kCursorLabel), "00:00.0000");
  StopPreview();  // safe when nothing plays
  EXPECT_EQ(Text(kPlay), "Play");
}

TEST_F(WavePreview, SkipRangeIsJumped) {
  Load(WavFile("long95s", audio_test::Tone(220.0, 44100, 95 * 44100, 0.25f)));
  gui::SetGadgetText(kSkipBegin, "01:00.0000");
  gui::SetGadgetText(kSkipEnd, "01.30.0000");
  gui::SetGadgetText(kCursorLabel, "00:59.0000");
  TogglePreview();
  ASSERT_NE(WaveView.skipSync, 0u);
  std::vector<double> seen;
  PumpUntil(
      [&] {
        seen.push_back(LabelTime(WaveLabel::Cursor));
        return seen.back() >= 90.3;
      },
      kPatienceMs);
  StopPreview();
  // The cursor follows what is heard: up to the skip begin while the audio before it
  // still plays out of the device buffer, then on from the skip end; never a time
  // inside the skipped range, never back.
  bool before = false, after = false;
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i]);
    before = before || (seen[i] > 59.0 && seen[i] < 60.0);
    after = after || seen[i] >= 90.3;
    EXPECT_TRUE(seen[i] <= 60.0 || seen[i] >= 90.0) << "a time inside the skipped range";
    if (i > 0) EXPECT_GE(seen[i], seen[i - 1]);
  }
  EXPECT_TRUE(before);
  EXPECT_TRUE(after);
  EXPECT_EQ(WaveView.skipSync, 0u);
}

// A cursor the stream cannot be set to (here past the file's end) starts no
// preview: nothing plays, and Play, not Stop, is shown.
TEST_F(WavePreview, APreviewThatCannotStartAtTheCursorStaysStopped) {
  Load(ToneFile(3.0));
  gui::SetGadgetText(kCursorLabel, "00:09.0000");
  TogglePreview();
  EXPECT_EQ(Text(kPlay), "Play");
  ASSERT_NE(WaveView.playStream, 0u);
  EXPECT_NE(BASS_ChannelIsActive(WaveView.playStream), BASS_ACTIVE_PLAYING);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(Text(kPlay), "Play");
}

TEST_F(WavePreview, PlayIsRefusedInsideTheSkipRange) {
  Load(ToneFile(3.0));
  gui::SetGadgetText(kSkipBegin, "00:01.0000");
  gui::SetGadgetText(kSkipEnd, "00:01.5000");
  struct Case {
    const char* cursor;
    bool enabled;
  };
  for (const Case& c : {Case{"00:00.9999", true}, Case{"00:01.0000", true}, Case{"00:01.2000", false},
                        Case{"00:01.4999", false}, Case{"00:01.5000", true}}) {
    SCOPED_TRACE(c.cursor);
    gui::SetGadgetText(kCursorLabel, c.cursor);
    UpdatePlayButtonState();
    EXPECT_EQ(Enabled(kPlay), c.enabled);
  }
  gui::SetGadgetText(kSkipEnd, "");
  gui::SetGadgetText(kCursorLabel, "00:01.2000");
  UpdatePlayButtonState();
  EXPECT_TRUE(Enabled(kPlay)) << "a skip range needs both ends";
}

TEST_F(WavePreview, ZoomingStopsThePreview) {
  Load(ToneFile(10.0));
  gui::SetGadgetText(kCursorLabel, "00:05.0000");
  TogglePreview();
  ASSERT_TRUE(PumpUntil([] { return LabelTime(WaveLabel::Cursor) > 5.0; }, kPatienceMs));
  const double heard = LabelTime(WaveLabel::Cursor);
  OnZoomInButton();
  EXPECT_EQ(Text(kPlay), "Play");
  // The zoom halves the view towards the cursor, which followed the sound.
  EXPECT_EQ(Text(kViewLength), "00:05.0000");
  EXPECT_GT(LabelTime(WaveLabel::ViewBegin), 2.5);
  EXPECT_NEAR(LabelTime(WaveLabel::ViewBegin), heard / 2, 0.001);
  EXPECT_EQ(gui::CountQueuedEvents(gui::kEventTimer), 0);
}

TEST_F(WavePreview, MarkerButtonsFollowTheShownKind) {
  Load(ToneFile(3.0));
  UpdateMarkerButtons("Intro begin", "");
  EXPECT_TRUE(Enabled(kMarkerAdd));
  EXPECT_FALSE(Enabled(kMarkerDelete));
  UpdateMarkerButtons("Intro begin", "00.01.0000");
  EXPECT_FALSE(Enabled(kMarkerAdd));
  EXPECT_TRUE(Enabled(kMarkerDelete));
  UpdateMarkerButtons("intro begin", "");  // another kind: nothing changes
  EXPECT_FALSE(Enabled(kMarkerAdd));
  OnSaveButton();
  EXPECT_EQ(saveCalls, 1);
}

}  // namespace
}  // namespace wavetest
