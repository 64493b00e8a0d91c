// JinglesWindow and its controls. Controls carry fixed numbers, the numbers
// of their order of creation.
#pragma once

namespace jingles {

inline constexpr int kJinglesWindow = 0;
inline constexpr int kJinglesWidth = 730;
inline constexpr int kJinglesHeight = 720;

// The one marker kind, also the marker combo's one item.
inline constexpr const char* kContinueMarker = "Continue";

enum Gadget : int {
  kAddJingleButton = 1,
  kDeleteJingleButton = 2,
  kRecordCountLabel = 3,
  kHelpButton = 4,
  kJingleList = 5,
  kFileLabel = 6,
  kFileField = 7,
  kChooseFileButton = 8,
  kWaveformCanvas = 9,
  kPlayButton = 10,
  kZoomToSelectionButton = 11,
  kZoomInButton = 12,
  kZoomOutButton = 13,
  kZoomFullButton = 14,
  kScaleLabel = 15,
  kScaleTrackBar = 16,
  kMarkerCaption = 17,
  kMarkerCombo = 18,
  kAddMarkerButton = 19,
  kDeleteMarkerButton = 20,
  kContinueField = 21,
  kBeginCaption = 22,
  kEndCaption = 23,
  kLengthCaption = 24,
  kSelectionCaption = 25,
  kViewCaption = 26,
  kSelectionBeginLabel = 27,
  kSelectionEndLabel = 28,
  kSelectionLengthLabel = 29,
  kViewBeginLabel = 30,
  kViewEndLabel = 31,
  kViewLengthLabel = 32,
  kCursorTimeLabel = 33,
  kSaveButton = 34,
  kMakerLabel = 35,
};

// CreateJinglesWindow: opens JinglesWindow at (x, y) with that size, centred
// on the screen, titled "Orvello Collection", and creates controls 1 to 35 in
// the order of their numbers, each through the scaling layer. The "..."
// button stands at the right end of the File field's row, the field narrowed
// to end before it. Returns 0.
int CreateJinglesWindow(int x, int y, int width, int height);

}  // namespace jingles
