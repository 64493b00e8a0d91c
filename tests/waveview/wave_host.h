// A minimal host editor for the waveform view: a window with the collection editor's
// canvas, File field, time labels, view buttons, marker controls and skip fields (its
// numbers and geometry), the audio engine on the dummy output, and generated files.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "tests/audio/audio_fixtures.h"
#include "waveview/wave_view.h"

namespace wavetest {

inline constexpr int kHostWindow = 1;

// kPatienceMs: how long a test pumps for something the preview or a timer
// brings: far more than a loaded machine takes. A wait ends as soon as its
// condition holds.
inline constexpr int kPatienceMs = 60000;
enum HostGadget : int {
  kFileField = 2,
  kZoomToSelection = 17,
  kZoomFull = 18,
  kPlay = 19,
  kCursorLabel = 20,
  kMarkerAdd = 21,
  kSelectionLength = 22,
  kViewLength = 23,
  kSelectionEnd = 24,
  kViewEnd = 25,
  kSelectionBegin = 26,
  kViewBegin = 27,
  kMarkerCombo = 33,
  kCanvas = 43,
  kZoomOut = 44,
  kMarkerDelete = 45,
  kZoomIn = 47,
  kScale = 49,
  kSave = 56,
  kSkipBegin = 85,
  kSkipEnd = 86,
};

// WavFile: a 16-bit stereo 44.1 kHz WAV of `frames` frames from `fill`, cached per
// name for the test program's run.
std::string WavFile(const std::string& name, const audio_test::Frames& frames);
// ToneFile: a 440 Hz tone at half scale of `seconds`.
std::string ToneFile(double seconds);
// TextFile: a file that is not audio.
std::string TextFile();

class WaveViewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Load: names `path` in the File field, resets the labels and loads it.
  void Load(const std::string& path);
  // Pump: fetches every pending event (running the view's bindings).
  void Pump();
  // PumpUntil: fetches events until `done` holds or `limitMs` have passed.
  template <typename Done>
  bool PumpUntil(Done done, int limitMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done() && std::chrono::steady_clock::now() < until) {
      int kind = gui::WaitEvent(5);
      while (kind != gui::kEventNone) {
        Dispatch(kind);
        kind = gui::PollEvent();
      }
    }
    return done();
  }
  void Dispatch(int kind);

  // Pixel of the canvas (through a drawing on it).
  gui::Colour Pixel(int x, int y);
  std::string Text(int gadget) { return gui::GetGadgetText(gadget); }
  bool Enabled(int gadget) { return !gui::IsGadgetDisabled(gadget); }
  // ColumnTime: the time text of a column's first frame in the current view.
  std::string ColumnTime(std::int64_t column);

  int redrawCalls = 0, refreshCalls = 0, saveCalls = 0, resizedEvents = 0;
};

}  // namespace wavetest
