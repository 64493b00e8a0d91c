// The waveform view's host as both editors fill it: their windows give the
// view's controls the same names, so one routine reads them from either
// editor's control enumeration.
#pragma once
#include "editor/form_path.h"
#include "waveview/wave_preview.h"
#include "waveview/wave_scale.h"
#include "waveview/wave_view_state.h"
#include "waveview/wave_zoom.h"

// EditorWaveViewHost: a host for `window` whose canvas, File field, seven
// time labels, play, zoom and scale controls, marker add and delete buttons
// and "Save" button are the enumerators of the same names in `Gadget`
// (kWaveformCanvas, kFileField, kCursorTimeLabel, ..., kSaveButton), and whose
// file path is the one the File field keeps (FormPath). The caller adds what
// differs between the editors: the marker combo, the skip fields (none by
// default) and the three other roles.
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
  host.filePath = [] { return FormPath(Gadget::kFileField); };
  return host;
}

// AttachEditorWaveView: gives the view the size its canvas was created with
// (the design size through the scaling layer) and embeds it in the host's
// editor; called once, after the editor's window and controls exist.
void AttachEditorWaveView(const WaveViewHost& host);

// DispatchViewGadget: an event of type `eventType` on control `gadget`
// handed to the view when the control is one of the view's own in `Gadget`
// (kPlayButton, the four zoom buttons, kScaleTrackBar, kSaveButton,
// kHelpButton); false, with nothing done, for any other control.
template <typename Gadget>
bool DispatchViewGadget(int gadget, int eventType) {
  switch (gadget) {
    case Gadget::kZoomToSelectionButton: ZoomToSelection(eventType); return true;
    case Gadget::kZoomFullButton: ZoomFull(eventType); return true;
    case Gadget::kZoomOutButton: ZoomOut(eventType); return true;
    case Gadget::kZoomInButton: OnZoomInButton(eventType); return true;
    case Gadget::kPlayButton: OnPlayButton(eventType); return true;
    case Gadget::kScaleTrackBar: OnScaleChange(); return true;
    case Gadget::kSaveButton: OnSaveButton(eventType); return true;
    case Gadget::kHelpButton: OnEditorHelpButton(eventType); return true;
    default: return false;
  }
}
