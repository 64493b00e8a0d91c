#include "collection/collection_waveview.h"

#include "collection/collection_window.h"
#include "collection/marker_bpm.h"
#include "collection/marker_drawing.h"
#include "collection/marker_rules.h"
#include "collection/record_saving.h"
#include "collection/song_markers.h"
#include "editor/editor_wave_host.h"
#include "platform/gui/gui.h"
#include "waveview/wave_view.h"

namespace collection {

void AttachCollectionWaveView() {
  WaveViewHost host = EditorWaveViewHost<Gadget>(kCollectionWindow);
  host.markerCombo = kMarkerKindCombo;
  host.skipBeginField = kSkipStartField;
  host.skipEndField = kSkipEndField;
  host.redrawMarkers = [](int baseImage) { DrawAllMarkers(baseImage); };
  host.saveRecord = [] { return SaveRecord(); };
  host.refreshMarkerControls = [] { RefreshMarkerControls(); };
  AttachEditorWaveView(host);
}

void LoadWaveform(std::string_view) { ::LoadWaveform(); }
std::uint32_t OpenDecodedCopyStream() { return ::OpenDecodedCopyStream(); }
void UnloadWaveform() { ::UnloadWaveform(); }
void DrawWaveformPlaceholder() { ::DrawWaveformPlaceholder(); }
void RedrawWaveformView() { ::RedrawWaveformView(); }
void OnWindowSizeLive() { ::OnWindowSizeLive(); }
void OnWindowSizeDebounced() { ::OnWindowSizeDebounced(); }
void OnPreviewTimer() { ::OnPreviewTimer(); }
void StopPreview() { ::StopPreview(); }
void ZoomToSelection(int type) { ::ZoomToSelection(type); }
void ZoomFull(int type) { ::ZoomFull(type); }
void ZoomOut(int type) { ::ZoomOut(type); }
void OnZoomInButton(int type) { ::OnZoomInButton(type); }
void OnScaleChange(int) { ::OnScaleChange(); }
void OnPlayButton(int type) { ::OnPlayButton(type); }
void OnSaveButton(int type) { ::OnSaveButton(type); }
void OnEditorHelpButton(int type) { ::OnEditorHelpButton(type); }
void OnWindowClick(int event, int window) { ::OnWindowClick(event, window); }

}  // namespace collection
