/*
 * Builds the editor's wave-view host for JinglesWindow, gives it the marker combo and the jingles'
 * marker drawing, saving and control-refresh callbacks, then attaches the view.
 */
#include "jingles/jingles_waveview.h"

#include "editor/editor_wave_host.h"
#include "jingles/continue_marker.h"
#include "jingles/jingle_saving.h"
#include "jingles/jingles_window.h"
#include "waveview/wave_view.h"

namespace jingles {

void AttachJinglesWaveView() {
  WaveViewHost host = EditorWaveViewHost<Gadget>(kJinglesWindow);
  host.markerCombo = kMarkerCombo;
  host.redrawMarkers = [](int baseImage) { DrawJingleMarkers(baseImage); };
  host.saveRecord = [] { return SaveJingle(); };
  host.refreshMarkerControls = [] { RefreshJingleMarkerControls(); };
  AttachEditorWaveView(host);
}

}  // namespace jingles
