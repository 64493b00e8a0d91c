// Loading files into the view and what the canvas then shows: lanes, cursor dots, the
// exclusive-or selection, the merged Scale steps, and the placeholder for files that
// cannot be shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/audio_library.h"
#include "common/time_text.h"
#include "platform/os/native_path.h"
#include "tests/waveview/wave_host.h"

namespace wavetest {
namespace {

constexpr gui::Colour kBlack = gui::Rgb(0, 0, 0);
constexpr gui::Colour kXorOverBlack = gui::Rgb(248, 248, 255);
constexpr gui::Colour kXorOverWave = gui::Rgb(75 ^ 248, 243 ^ 248, 167 ^ 255);

// A quarter-scale tone: at scale 100 its peaks reach 25 pixels from each lane centre.
std::string QuietTone() {
  return WavFile("quiet3s", audio_test::Tone(440.0, 44100, 3 * 44100, 0.25f));
}

class WaveLoad : public WaveViewTest {
 protected:
  void SetScale(int scale) {
    gui::SetGadgetState(kScale, scale);
    OnScaleChange();
    Pump();
  }
  // DialogLog: the dialogs shown while `run` runs.
  template <typename Run>
  std::string DialogLog(Run run) {
    const std::string log = std::string(ORVELLO_TEST_TMP) + "/waveview_dialogs_" + std::to_string(getpid()) + ".log";
    std::filesystem::remove(log);
    setenv("ORVELLO_UI_LOG", log.c_str(), 1);
    run();
    unsetenv("ORVELLO_UI_LOG");
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    return text.str();
  }
  void ExpectPlaceholderAndControlsOff() {
    EXPECT_EQ(Pixel(100, 55), kBlack) << "no lane is drawn";
    EXPECT_EQ(Pixel(100, 110), kBlack);
    for (int g : {kPlay, kZoomIn, kZoomOut, kZoomFull, kZoomToSelection, kScale}) EXPECT_FALSE(Enabled(g)) << g;
    EXPECT_EQ(WaveView.viewIsFull, 1);
    EXPECT_EQ(WaveView.zoomInDisabled, 1);
  }
};

TEST_F(WaveLoad, WholeFileWithLanesLabelsAndButtons) {
  Load(QuietTone());
  SetScale(100);
  EXPECT_EQ(Text(kViewBegin), "00:00.0000");
  EXPECT_EQ(Text(kViewEnd), "00:03.0000");
  EXPECT_EQ(Text(kViewLength), "00:03.0000");
  EXPECT_EQ(Text(kCursorLabel), "00:00.0000");
  EXPECT_EQ(WaveView.bytesPerColumn, 4 * (3 * 44100 / 710));
  for (int g : {kZoomIn, kPlay, kMarkerCombo, kMarkerAdd, kMarkerDelete, kSave, kScale}) EXPECT_TRUE(Enabled(g)) << g;
  for (int g : {kZoomOut, kZoomFull, kZoomToSelection}) EXPECT_FALSE(Enabled(g)) << g;
  EXPECT_EQ(refreshCalls, 1);
  struct Row {
    int y;
    gui::Colour colour;
  };
  for (const Row& r : {Row{10, kBlack}, Row{40, gui::Rgb(75, 243, 167)}, Row{55, gui::Rgb(90, 202, 139)},
                       Row{70, gui::Rgb(75, 243, 167)}, Row{100, kBlack}, Row{110, gui::Rgb(70, 70, 70)},
                       Row{150, gui::Rgb(75, 243, 167)}, Row{165, gui::Rgb(90, 202, 139)}, Row{210, kBlack}}) {
    SCOPED_TRACE(r.y);
    EXPECT_EQ(Pixel(300, r.y), r.colour);
  }
}

// The decoded copy read as a stream: the decode stream's frames, one for one, from a
// seek as from the start; none once the view has dropped its file.
TEST_F(WaveLoad, TheDecodedCopyReadsAsTheFile) {
  const audio_test::Frames noise = audio_test::Noise(44100 + 17, 0.4f, 21);
  Load(WavFile("copy-noise", noise));
  const HSTREAM copy = OpenDecodedCopyStream();
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(BASS_ChannelGetLength(copy, BASS_POS_BYTE), BASS_ChannelGetLength(WaveView.decodeStream, BASS_POS_BYTE));
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(BASS_ChannelGetInfo(copy, &info));
  EXPECT_EQ(info.freq, 44100u);
  EXPECT_EQ(info.chans, 2u);
  const std::vector<std::int16_t> want = audio_test::ToInt16(noise);
  std::vector<std::int16_t> got(want.size());
  EXPECT_EQ(BASS_ChannelGetData(copy, got.data(), DWORD(got.size() * 2)), DWORD(got.size() * 2));
  EXPECT_TRUE(got == want);
  ASSERT_TRUE(BASS_ChannelSetPosition(copy, 30001 * 4, BASS_POS_BYTE));
  std::vector<std::int16_t> part(2000);
  EXPECT_EQ(BASS_ChannelGetData(copy, part.data(), 4000), 4000u);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), want.begin() + 2 * 30001));
  BASS_StreamFree(copy);
  ResetWaveView();
  EXPECT_EQ(OpenDecodedCopyStream(), 0u);
}

// Each load fills the memory of the copy before it: whether the next file is shorter,
// longer or the same, the copy holds that file's frames and nothing of another, as the
// WAV file it forms in memory too.
TEST_F(WaveLoad, EachLoadHoldsItsOwnFileWhateverWasLoadedBefore) {
  const audio_test::Frames loud = audio_test::Noise(3 * 44100 + 5, 0.9f, 31);
  const audio_test::Frames quiet = audio_test::Tone(330.0, 44100, 44100 + 333, 0.1f);
  const audio_test::Frames longer = audio_test::Noise(5 * 44100 + 1, 0.5f, 32);
  const std::string loudFile = WavFile("reuse-loud", loud), quietFile = WavFile("reuse-quiet", quiet),
                    longerFile = WavFile("reuse-longer", longer);
  struct Step {
    const std::string* file;
    const audio_test::Frames* frames;
  };
  for (const Step& s : {Step{&loudFile, &loud}, Step{&quietFile, &quiet}, Step{&longerFile, &longer},
                        Step{&loudFile, &loud}, Step{&loudFile, &loud}}) {
    SCOPED_TRACE(*s.file);
    Load(*s.file);
    const std::vector<std::int16_t> want = audio_test::ToInt16(*s.frames);
    ASSERT_EQ(WaveView.pcmBytes, static_cast<std::int64_t>(want.size() * 2));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), WaveSamples()));
    const HSTREAM copy = OpenDecodedCopyStream();
    ASSERT_NE(copy, 0u);
    std::vector<std::int16_t> got(want.size() + 2, 7);
    EXPECT_EQ(BASS_ChannelGetData(copy, got.data(), DWORD(got.size() * 2)), DWORD(want.size() * 2));
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    BASS_StreamFree(copy);
  }
}

TEST_F(WaveLoad, ScaleStepsInABurstAreDrawnOnceAtTheLatest) {
  Load(QuietTone());
  const int before = redrawCalls;
  for (int s : {60, 80, 100, 48}) {
    gui::SetGadgetState(kScale, s);
    OnScaleChange();
  }
  Pump();
  EXPECT_EQ(redrawCalls, before + 1);
  EXPECT_EQ(WaveView.scale, 48);
  // At 48 the peaks reach 12 pixels: row 40 (15 above the centre) stays black.
  EXPECT_EQ(Pixel(300, 40), kBlack);
  EXPECT_EQ(Pixel(300, 45), gui::Rgb(75, 243, 167));
}

TEST_F(WaveLoad, CursorDotsEveryThirdRow) {
  Load(QuietTone());
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 200);
  OnCanvasSelectEvent(gui::kTypeLeftButtonUp, 200);
  EXPECT_EQ(Text(kCursorLabel), ColumnTime(200));
  for (int y : {0, 3, 6, 57, 219}) EXPECT_EQ(Pixel(200, y), gui::Rgb(255, 255, 0)) << y;
  for (int y : {1, 2, 4}) EXPECT_EQ(Pixel(200, y), kBlack) << y;
  EXPECT_EQ(Pixel(0, 0), kBlack) << "the old cursor line is gone";
}

TEST_F(WaveLoad, DragLeftSelectsAndHighlightsByExclusiveOr) {
  Load(QuietTone());
  SetScale(100);
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
  OnCanvasSelectEvent(gui::kTypeMouseMove, 200);
  OnCanvasSelectEvent(gui::kTypeMouseMove, 100);
  OnCanvasSelectEvent(gui::kTypeLeftButtonUp, 100);
  EXPECT_EQ(Text(kSelectionBegin), ColumnTime(100));
  EXPECT_EQ(Text(kSelectionEnd), ColumnTime(300));
  EXPECT_EQ(Text(kCursorLabel), ColumnTime(100));
  EXPECT_EQ(WaveView.cursorColumn, 300);
  EXPECT_EQ(WaveView.selectDragging, 0);
  EXPECT_TRUE(Enabled(kZoomToSelection));
  for (int g : {kMarkerCombo, kMarkerAdd, kMarkerDelete}) EXPECT_FALSE(Enabled(g)) << g;

  auto expectHighlight = [&] {
    EXPECT_EQ(Pixel(100, 10), kXorOverBlack);
    EXPECT_EQ(Pixel(299, 10), kXorOverBlack);
    EXPECT_EQ(Pixel(150, 40), kXorOverWave);
    EXPECT_EQ(Pixel(99, 10), kBlack);
    EXPECT_EQ(Pixel(300, 10), kBlack);
  };
  expectHighlight();
  // A Scale change redraws the highlight over exactly the same columns.
  SetScale(101);
  EXPECT_EQ(WaveView.cursorColumn, 100);
  expectHighlight();
}

TEST_F(WaveLoad, ClickOnTheCursorColumnClearsTheSelection) {
  Load(QuietTone());
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
  OnCanvasSelectEvent(gui::kTypeMouseMove, 400);
  OnCanvasSelectEvent(gui::kTypeLeftButtonUp, 400);
  ASSERT_TRUE(SelectionExists());
  const int refreshes = refreshCalls;
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
  OnCanvasSelectEvent(gui::kTypeLeftButtonUp, 300);
  for (int g : {kSelectionBegin, kSelectionEnd, kSelectionLength}) EXPECT_EQ(Text(g), "00:00.0000");
  EXPECT_EQ(Text(kCursorLabel), ColumnTime(300));
  EXPECT_EQ(refreshCalls, refreshes + 1);
  EXPECT_TRUE(Enabled(kMarkerCombo));
  EXPECT_FALSE(Enabled(kZoomToSelection));
  EXPECT_EQ(Pixel(350, 10), kBlack);
  EXPECT_EQ(Pixel(300, 0), gui::Rgb(255, 255, 0));
}

TEST_F(WaveLoad, SelectionShorterThanTheCanvasCannotBeZoomedTo) {
  Load(QuietTone());  // 186 frames a column: 3 columns hold fewer than 710 frames
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
  OnCanvasSelectEvent(gui::kTypeMouseMove, 303);
  EXPECT_TRUE(SelectionExists());
  EXPECT_FALSE(Enabled(kZoomToSelection));
  OnCanvasSelectEvent(gui::kTypeMouseMove, 304);
  EXPECT_TRUE(Enabled(kZoomToSelection));
}

TEST_F(WaveLoad, DragLeavingTheCanvasEndsAtTheViewBeginOrEnd) {
  Load(QuietTone());
  // Canvas at x 10 .. 719, rows 400 .. 618 of the window.
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
  OnCanvasSelectEvent(gui::kTypeMouseMove, 250);
  OnWindowClickAt(gui::kEventLeftClick, 5, 450);
  EXPECT_EQ(Text(kSelectionBegin), "00:00.0000");
  EXPECT_EQ(Text(kSelectionEnd), ColumnTime(300));
  EXPECT_EQ(Text(kCursorLabel), "00:00.0000");
  EXPECT_EQ(WaveView.cursorColumn, 0);
  EXPECT_EQ(WaveView.selectDragging, 0);
  EXPECT_EQ(Pixel(0, 10), kXorOverBlack);

  // The view's end itself, not the first frame of column 710 (at 00:02.9945 of the
  // three seconds, 186 frames a column).
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
  OnCanvasSelectEvent(gui::kTypeMouseMove, 400);
  OnWindowClickAt(gui::kEventLeftClick, 725, 450);
  EXPECT_EQ(Text(kSelectionBegin), ColumnTime(300));
  EXPECT_EQ(Text(kSelectionEnd), "00:03.0000");
  EXPECT_EQ(Text(kSelectionLength), FormatTime(3.0 - BytesToSeconds(WaveView.decodeStream, 300 * WaveView.bytesPerColumn)));
  EXPECT_EQ(Text(kCursorLabel), ColumnTime(300));
  EXPECT_EQ(WaveView.selectDragging, 0);
  EXPECT_EQ(Pixel(709, 10), kXorOverBlack);
  EXPECT_EQ(Pixel(299, 10), kBlack);

  // Outside the canvas rows nothing happens.
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
  OnCanvasSelectEvent(gui::kTypeMouseMove, 400);
  OnWindowClickAt(gui::kEventLeftClick, 5, 300);
  EXPECT_EQ(WaveView.selectDragging, 1);
}

// In a zoomed view that begins between two frames and ends a part of a column after
// column 710 begins, a drag that leaves the canvas ends at the view's own begin or end
// as its labels read, and a preview of the selection plays up to that end.
TEST_F(WaveLoad, DragLeavingAZoomedViewEndsAtItsLabels) {
  Load(QuietTone());
  OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 333);
  OnCanvasSelectEvent(gui::kTypeLeftButtonUp, 333);
  OnZoomInButton();
  const std::string begin = Text(kViewBegin), end = Text(kViewEnd);
  const HSTREAM s = WaveView.decodeStream;
  ASSERT_NE(begin, "00:00.0000");
  ASSERT_NE(FormatTime(BytesToSeconds(s, SecondsToBytes(s, ParseTime(begin)))), begin)
      << "the view begins between two frames";
  ASSERT_NE(ColumnTime(710), end) << "column 710 begins before the view's end";
  for (const bool left : {true, false}) {
    SCOPED_TRACE(left ? "left" : "right");
    OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
    OnCanvasSelectEvent(gui::kTypeMouseMove, left ? 250 : 400);
    OnWindowClickAt(gui::kEventLeftClick, left ? 5 : 725, 450);
    EXPECT_EQ(Text(kSelectionBegin), left ? begin : ColumnTime(300));
    EXPECT_EQ(Text(kSelectionEnd), left ? ColumnTime(300) : end);
    EXPECT_EQ(Text(kCursorLabel), Text(kSelectionBegin));
    TogglePreview();
    EXPECT_EQ(WaveView.previewEndBytes, SecondsToBytes(WaveView.playStream, ParseTime(Text(kSelectionEnd))));
    StopPreview();
    EXPECT_EQ(Text(kCursorLabel), Text(kSelectionBegin));
    OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 600);  // a press: no selection
    OnCanvasSelectEvent(gui::kTypeLeftButtonUp, 600);
  }
}

TEST_F(WaveLoad, LeftClickBesideTheCanvasMovesTheCursorToTheViewEdge) {
  Load(QuietTone());
  OnWindowClickAt(gui::kEventLeftClick, 725, 500);
  EXPECT_EQ(WaveView.cursorColumn, 709);
  EXPECT_EQ(Text(kCursorLabel), "00:03.0000");
  EXPECT_EQ(Pixel(709, 3), gui::Rgb(255, 255, 0));
  OnWindowClickAt(gui::kEventLeftClick, 3, 500);
  EXPECT_EQ(WaveView.cursorColumn, 0);
  EXPECT_EQ(Text(kCursorLabel), "00:00.0000");
  OnWindowClickAt(gui::kEventLeftClick, -1, 500);  // pointer outside the window
  EXPECT_EQ(WaveView.cursorColumn, 0);
}

TEST_F(WaveLoad, FilesThatCannotBeShownGiveThePlaceholder) {
  const std::string folder = std::filesystem::path(os::NativePath(QuietTone())).parent_path().string();
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"not audio", TextFile()},
      {"100 frames", WavFile("short100", audio_test::Tone(440.0, 44100, 100, 0.5f))},
      {"709 frames", WavFile("short709", audio_test::Tone(440.0, 44100, 709, 0.5f))},
      {"a folder", os::SystemPath(folder)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(QuietTone());
    Load(c.path);
    ExpectPlaceholderAndControlsOff();
    // Nothing the user can still reach divides by zero or draws.
    OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
    OnCanvasSelectEvent(gui::kTypeMouseMove, 100);
    OnScaleChange();
    Pump();
    TogglePreview();
    OnZoomInButton();
    ZoomOut();
    ZoomToSelection();
    ZoomFull();
    RedrawWaveformView();
    OnWindowClickAt(gui::kEventLeftClick, 725, 500);
    StopPreview();
    ExpectPlaceholderAndControlsOff();
  }
  Load(WavFile("exact710", audio_test::Tone(440.0, 44100, 710, 0.5f)));
  EXPECT_EQ(WaveView.bytesPerColumn, 4);
  EXPECT_TRUE(Enabled(kPlay));
}

TEST_F(WaveLoad, AMissingFileDropsTheFileShownBefore) {
  for (const bool previewing : {false, true}) {
    SCOPED_TRACE(previewing);
    Load(QuietTone());
    if (previewing) {
      TogglePreview();
      ASSERT_EQ(Text(kPlay), "Stop");
    }
    const std::string missing = os::SystemPath(std::string(ORVELLO_TEST_TMP) + "/no_such_song.wav");
    const std::string log = DialogLog([&] { Load(missing); });
    EXPECT_NE(log.find("error\tFile not found\t" + missing + " does not exist."), std::string::npos) << log;
    // Nothing of the file before stays: no stream, no preview, no layer, no control.
    EXPECT_EQ(WaveView.decodeStream, 0u);
    EXPECT_EQ(WaveView.playStream, 0u);
    EXPECT_EQ(Text(kPlay), "Play");
    EXPECT_FALSE(gui::IsImage(ImageMarkers));
    ExpectPlaceholderAndControlsOff();
    for (int g : {kMarkerCombo, kMarkerAdd, kMarkerDelete}) EXPECT_FALSE(Enabled(g)) << g;
    // A press on the canvas and a click beside it draw none of it again.
    OnCanvasSelectEvent(gui::kTypeLeftButtonDown, 300);
    OnCanvasSelectEvent(gui::kTypeLeftButtonUp, 300);
    OnWindowClickAt(gui::kEventLeftClick, 725, 500);
    ExpectPlaceholderAndControlsOff();
    EXPECT_EQ(Text(kSelectionLength), "00:00.0000");
  }
}

TEST_F(WaveLoad, TooLongFilesShowTheirBox) {
  std::string log;

  WaveDecodeLimitBytes = 44100 * 4;  // one second
  log = DialogLog([&] { Load(QuietTone()); });
  EXPECT_NE(log.find("warning\tFile too long\t"), std::string::npos) << log;
  ExpectPlaceholderAndControlsOff();
  WaveDecodeLimitBytes = std::int64_t{1} << 31;
  Load(QuietTone());
  EXPECT_TRUE(Enabled(kPlay));
}

}  // namespace
}  // namespace wavetest
