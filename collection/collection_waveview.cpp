/*
 * Forwards each of the editor's waveform routines to the global view routine of the same name.
 * Each wrapper passes its arguments through unchanged, except where the global routine takes none.
 */
#include "collection/collection_waveview.h"

#include "waveview/wave_view.h"

namespace collection {

// The name is ignored, because the view itself reads the file the File field names, so the caller
// must set that field before this call.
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
// The event type is dropped, because the global routine takes no argument.
void OnScaleChange(int) { ::OnScaleChange(); }
void OnPlayButton(int type) { ::OnPlayButton(type); }
void OnSaveButton(int type) { ::OnSaveButton(type); }
void OnEditorHelpButton(int type) { ::OnEditorHelpButton(type); }
void OnWindowClick(int event, int window) { ::OnWindowClick(event, window); }

}  // namespace collection
