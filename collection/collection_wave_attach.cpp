/*
 * Fills the shared wave view host with the collection window, its marker and skip controls, and
 * three callbacks for redrawing markers, refreshing marker controls and saving. It then attaches
 * the view.
 */
#include "collection/collection_wave_attach.h"

#include "collection/collection_window.h"
#include "collection/marker_drawing.h"
#include "collection/marker_rules.h"
#include "collection/record_saving.h"
#include "editor/editor_wave_host.h"

namespace collection {

void AttachCollectionWaveView() {
  WaveViewHost host = EditorWaveViewHost<Gadget>(kCollectionWindow);
  host.markerCombo = kMarkerKindCombo;
  host.skipBeginField = kSkipStartField;
  host.skipEndField = kSkipEndField;
  host.redrawMarkers = [](int baseImage) { DrawAllMarkers(baseImage); };
  // The view reaches saving only through this callback, and the callback passes on SaveRecord's
  // result.
  host.saveRecord = [] { return SaveRecord(); };
  host.refreshMarkerControls = [] { RefreshMarkerControls(); };
  AttachEditorWaveView(host);
}

}  // namespace collection
