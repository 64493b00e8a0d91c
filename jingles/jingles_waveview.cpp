#include "jingles/jingles_waveview.h"

#include "jingles/continue_marker.h"
#include "jingles/jingle_saving.h"
#include "jingles/jingles_window.h"
#include "waveview/wave_view.h"

namespace jingles {

void AttachJinglesWaveView() {
  WaveViewHost host;
  host.window = kJinglesWindow;
  host.canvas = kWaveformCanvas;
  host.fileField = kFileField;
  host.cursorLabel = kCursorTimeLabel;
  host.selectionBeginLabel = kSelectionBeginLabel;
  host.selectionEndLabel = kSelectionEndLabel;
  host.selectionLengthLabel = kSelectionLengthLabel;
  host.viewBeginLabel = kViewBeginLabel;
  host.viewEndLabel = kViewEndLabel;
  host.viewLengthLabel = kViewLengthLabel;
  host.playButton = kPlayButton;
  host.zoomToSelectionButton = kZoomToSelectionButton;
  host.zoomInButton = kZoomInButton;
  host.zoomOutButton = kZoomOutButton;
  host.zoomFullButton = kZoomFullButton;
  host.scaleTrackBar = kScaleTrackBar;
  host.markerCombo = kMarkerCombo;
  host.markerAddButton = kAddMarkerButton;
  host.markerDeleteButton = kDeleteMarkerButton;
  host.saveButton = kSaveButton;
  host.redrawMarkers = [](int baseImage) { DrawJingleMarkers(baseImage); };
  host.saveRecord = [] { return SaveJingle(); };
  host.refreshMarkerControls = [] { RefreshJingleMarkerControls(); };
  WaveView.canvasWidth = kCanvasWidth;
  WaveView.canvasHeight = kCanvasHeight;
  AttachWaveView(host);
}

}  // namespace jingles
