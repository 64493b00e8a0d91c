// The waveform view's host as both editors fill it: their windows give the
// view's controls the same names, so one routine reads them from either
// editor's control enumeration.
#pragma once
#include "waveview/wave_view_state.h"

// EditorWaveViewHost: a host for `window` whose canvas, File field, seven
// time labels, play, zoom and scale controls, marker add and delete buttons
// and "Save" button are the enumerators of the same names in `Gadget`
// (kWaveformCanvas, kFileField, kCursorTimeLabel, ..., kSaveButton). The
// caller adds what differs between the editors: the marker combo, the skip
// fields (none by default) and the three roles.
template <typename Gadget>
WaveViewHost EditorWaveViewHost(int window) {
  WaveViewHost host;
  host.window = window;
  host.canvas = Gadget::kWaveformCanvas;
  host.fileField = Gadget::kFileField;
  host.cursorLabel = Gadget::kCursorTimeLabel;
  host.selectionBeginLabel = Gadget::kSelectionBeginLabel;
  host.selectionEndLabel = Gadget::kSelectionEndLabel;
  host.selectionLengthLabel = Gadget::kSelectionLengthLabel;
  host.viewBeginLabel = Gadget::kViewBeginLabel;
  host.viewEndLabel = Gadget::kViewEndLabel;
  host.viewLengthLabel = Gadget::kViewLengthLabel;
  host.playButton = Gadget::kPlayButton;
  host.zoomToSelectionButton = Gadget::kZoomToSelectionButton;
  host.zoomInButton = Gadget::kZoomInButton;
  host.zoomOutButton = Gadget::kZoomOutButton;
  host.zoomFullButton = Gadget::kZoomFullButton;
  host.scaleTrackBar = Gadget::kScaleTrackBar;
  host.markerAddButton = Gadget::kAddMarkerButton;
  host.markerDeleteButton = Gadget::kDeleteMarkerButton;
  host.saveButton = Gadget::kSaveButton;
  return host;
}

// AttachEditorWaveView: gives the view its canvas size (the canvas's design
// size in pixels) and embeds it in the host's editor; called once, after the
// editor's window and controls exist.
void AttachEditorWaveView(const WaveViewHost& host, int canvasWidth, int canvasHeight);
