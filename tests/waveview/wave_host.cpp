/*
 * Builds a minimal waveform-view host for tests. SetUp starts the audio engine and the GUI, then
 * opens a scaled window whose controls come from one table. It wires those control numbers and the
 * redraw, refresh and save callbacks into a WaveViewHost, attaches the view and disables the
 * view's buttons. Tests then load files through Load, run the view's bindings with Pump or
 * Dispatch, and read canvas pixels and column times. TearDown stops the preview, resets the view,
 * closes every window and restores the decode limit.
 */
#include "tests/waveview/wave_host.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "common/audio_library.h"
#include "common/time_text.h"
#include "common/ui_scaling.h"
#include "platform/os/native_path.h"
#include "tests/support/editor_fixture.h"

namespace wavetest {

namespace {

// The scratch folder is made on the first call; later calls return the same path.
std::string Folder() {
  static const std::string dir = audio_test::ScratchFolder("waveview");
  return dir;
}

// The scaling layer's kind numbers.
enum Kind : int { Button = 1, Text = 2, Label = 3, Combo = 8, TrackBar = 17, Canvas = 33 };

// One control to create: kind, number, geometry and text, with p1 and p2 passed through as
// CreateScaledGadget's two parameters (48 and 175 for the scale track bar).
struct Control {
  int kind;
  int number, x, y, w, h;
  const char* text;
  std::int64_t p1, p2;
  unsigned flags;
};

// The collection editor's controls that the view uses, with their numbers and geometry.
const Control kControls[] = {
    {Text, kFileField, 70, 230, 110, 30, "", 0, 0, gui::kTextReadOnly},
    {Button, kZoomToSelection, 80, 610, 130, 30, "Zoom to selection", 0, 0, 0},
    {Button, kZoomFull, 410, 610, 80, 30, "Zoom full", 0, 0, 0},
    {Button, kPlay, 10, 610, 50, 30, "Play", 0, 0, 0},
    {Label, kCursorLabel, 10, 670, 120, 30, "00:00.0000", 0, 0, 0},
    {Button, kMarkerAdd, 180, 640, 50, 30, "Add", 0, 0, 0},
    {Label, kSelectionLength, 550, 670, 80, 25, "00:00.000", 0, 0, 0},
    {Label, kViewLength, 550, 690, 80, 25, "00:00.000", 0, 0, 0},
    {Label, kSelectionEnd, 450, 670, 80, 25, "00:00.000", 0, 0, 0},
    {Label, kViewEnd, 450, 690, 80, 25, "00:00.000", 0, 0, 0},
    {Label, kSelectionBegin, 350, 670, 80, 25, "00:00.000", 0, 0, 0},
    {Label, kViewBegin, 350, 690, 80, 25, "00:00.000", 0, 0, 0},
    {Combo, kMarkerCombo, 60, 640, 110, 30, "", 0, 0, 0},
    {Canvas, kCanvas, 10, 400, 710, 220, "", 0, 0, gui::kCanvasKeyboard},
    {Button, kZoomOut, 320, 610, 80, 30, "Zoom out", 0, 0, 0},
    {Button, kMarkerDelete, 240, 640, 60, 30, "Delete", 0, 0, 0},
    {Button, kZoomIn, 230, 610, 70, 30, "Zoom in", 0, 0, 0},
    {TrackBar, kScale, 570, 610, 150, 30, "", 48, 175, 0},
    {Button, kSave, 640, 670, 80, 35, "Save", 0, 0, 0},
    {Text, kSkipBegin, 340, 320, 100, 30, "", 0, 0, 0},
    {Text, kSkipEnd, 510, 320, 100, 30, "", 0, 0, 0},
};

}  // namespace

// Cached by name only: a second call with the same name but other frames returns the first file
// unchanged. The map holds the system path.
std::string WavFile(const std::string& name, const audio_test::Frames& frames) {
  static std::map<std::string, std::string> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  const std::string path = Folder() + "/" + name + ".wav";
  EXPECT_TRUE(audio_test::WriteAudio(path, frames, 44100));
  made[name] = os::SystemPath(path);
  return made[name];
}

// The name keeps whole milliseconds, so 1.5 s gives "tone1500", and lengths that differ by less
// than a millisecond share one cached file. The frame count is truncated: 1.5 s gives 66150
// frames.
std::string ToneFile(double seconds) {
  return WavFile("tone" + std::to_string(static_cast<int>(seconds * 1000)),
                 audio_test::Tone(440.0, 44100, static_cast<std::int64_t>(seconds * 44100), 0.5f));
}

// Rewritten on every call: a .wav name whose content is plain text.
std::string TextFile() {
  const std::string path = Folder() + "/notes.wav";
  std::ofstream(path) << "these are not samples\n";
  return os::SystemPath(path);
}

void WaveViewTest::SetUp() {
  ASSERT_TRUE(test_support::CoreEngineReady(LibraryProgram::Collection)) << "the audio engine did not start";
  gui::EnsureApplication();
  ResetScaleFactors();
  LoadScaledFonts();
  // A result of 0 means the window did not open.
  ASSERT_NE(OpenScaledWindow("wave", kHostWindow, 0, 0, 730, 720, "Orvello Collection",
                             gui::kWindowNormal | gui::kWindowSizeable, 0), 0);
  for (const Control& c : kControls)
    ASSERT_NE(CreateScaledGadget(c.kind, "gadget", c.number, c.x, c.y, c.w, c.h, c.text, c.p1,
                                 c.p2, 0, c.flags), 0);
  // The combo lists the four marker kinds in this order and starts on "Intro begin".
  for (const char* kind : {"Intro begin", "Intro end", "Skip begin", "Skip end"})
    gui::AddGadgetItem(kMarkerCombo, -1, kind);
  gui::SetGadgetText(kMarkerCombo, "Intro begin");

  WaveViewHost host;
  host.window = kHostWindow;
  host.canvas = kCanvas;
  host.fileField = kFileField;
  host.cursorLabel = kCursorLabel;
  host.selectionBeginLabel = kSelectionBegin;
  host.selectionEndLabel = kSelectionEnd;
  host.selectionLengthLabel = kSelectionLength;
  host.viewBeginLabel = kViewBegin;
  host.viewEndLabel = kViewEnd;
  host.viewLengthLabel = kViewLength;
  host.playButton = kPlay;
  host.zoomToSelectionButton = kZoomToSelection;
  host.zoomInButton = kZoomIn;
  host.zoomOutButton = kZoomOut;
  host.zoomFullButton = kZoomFull;
  host.scaleTrackBar = kScale;
  host.markerCombo = kMarkerCombo;
  host.markerAddButton = kMarkerAdd;
  host.markerDeleteButton = kMarkerDelete;
  host.saveButton = kSave;
  host.skipBeginField = kSkipBegin;
  host.skipEndField = kSkipEnd;
  // Counts each call, draws the view's base image on the canvas and grabs a canvas-sized image as
  // ImageMarkers, using the view's stored canvas size.
  host.redrawMarkers = [this](int base) {
    ++redrawCalls;
    gui::StartDrawing(gui::CanvasOutput(kCanvas));
    gui::DrawImage(gui::ImageHandle(base), 0, 0);
    gui::GrabDrawingImage(ImageMarkers, 0, 0, static_cast<int>(WaveView.canvasWidth),
                          static_cast<int>(WaveView.canvasHeight));
    gui::StopDrawing();
  };
  host.refreshMarkerControls = [this] { ++refreshCalls; };
  host.saveRecord = [this] {
    ++saveCalls;
    return std::string();
  };
  // Matches the canvas gadget's 710 x 220 and is set before AttachWaveView.
  WaveView.canvasWidth = 710;
  WaveView.canvasHeight = 220;
  AttachWaveView(host);
  // Each test starts from a fresh resize-settle state.
  ResizeSettle = ResizeSettleState{};
  for (int g : {kZoomToSelection, kZoomFull, kPlay, kMarkerAdd, kMarkerCombo, kZoomOut, kMarkerDelete, kZoomIn, kScale,
                kSave})
    gui::DisableGadget(g, true);
  // A size event reaches both handlers; timer events also reach the debounced one.
  gui::BindEvent(gui::kEventSizeWindow, OnWindowSizeLive, kHostWindow);
  gui::BindEvent(gui::kEventSizeWindow, OnWindowSizeDebounced, kHostWindow);
  gui::BindEvent(gui::kEventTimer, OnWindowSizeDebounced, kHostWindow);
  DrawWaveformPlaceholder();
  Pump();
}

void WaveViewTest::TearDown() {
  StopPreview();
  ResetWaveView();
  for (int w : gui::LiveWindows()) gui::CloseWindow(w);
  Pump();
  gui::DiscardQueuedEvents();
  // Restores the 2^31-byte decode limit, so a test that lowers it does not affect later tests.
  WaveDecodeLimitBytes = std::int64_t{1} << 31;
}

void WaveViewTest::Load(const std::string& path) {
  gui::SetGadgetText(kFileField, path);
  ResetWaveLabels();
  LoadWaveform();
  Pump();
}

void WaveViewTest::Dispatch(int kind) {
  // Events of other windows are dropped.
  if (gui::EventWindow() != kHostWindow) return;
  if (kind == EventWaveformResized) {
    ++resizedEvents;
    RedrawWaveformView();
  } else if (kind == gui::kEventTimer && gui::EventTimer() == TimerPreview) {
    OnPreviewTimer();
  }
}

void WaveViewTest::Pump() {
  // Three passes, because dispatching events can queue further ones.
  for (int i = 0; i < 3; ++i)
    while (int kind = gui::PollEvent()) Dispatch(kind);
}

gui::Colour WaveViewTest::Pixel(int x, int y) {
  // When drawing cannot start, all-ones is returned instead of a pixel.
  if (!gui::StartDrawing(gui::CanvasOutput(kCanvas))) return 0xFFFFFFFFu;
  const gui::Colour c = gui::Point(x, y);
  gui::StopDrawing();
  return c;
}

// The view begin label is converted to bytes, bytesPerColumn times the column is added, and the
// sum is formatted back as a time. Column 0 therefore gives the view begin as the stream's byte
// positions round it.
std::string WaveViewTest::ColumnTime(std::int64_t column) {
  const HSTREAM s = WaveView.decodeStream;
  const std::int64_t vb = SecondsToBytes(s, LabelTime(WaveLabel::ViewBegin));
  return FormatTime(BytesToSeconds(s, vb + WaveView.bytesPerColumn * column));
}

}  // namespace wavetest
