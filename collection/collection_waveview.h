// The waveform view in the collection editor: the editor's names for the view's routines
// (collection_wave_attach.h hands the view the editor's controls and roles).
#pragma once
#include <cstdint>
#include <string_view>

namespace collection {

// Waveform view: loading, drawing, resizing and preview. LoadWaveform loads the file
// the File field names (`file`, set there by the caller).
void LoadWaveform(std::string_view file);
// OpenDecodedCopyStream: a decoding stream of the loaded file's decoded copy, the same
// samples without decoding the file again (0 when nothing is loaded); the caller frees it.
std::uint32_t OpenDecodedCopyStream();
// UnloadWaveform: the view drops its file (preview stopped, placeholder shown, view and
// marker controls disabled).
void UnloadWaveform();
void DrawWaveformPlaceholder();
void RedrawWaveformView();
void OnWindowSizeLive();
void OnWindowSizeDebounced();
void OnPreviewTimer();
void StopPreview();
void ZoomToSelection(int eventType);
void ZoomFull(int eventType);
void ZoomOut(int eventType);
void OnZoomInButton(int eventType);
void OnScaleChange(int eventType);
void OnPlayButton(int eventType);
void OnSaveButton(int eventType);
void OnEditorHelpButton(int eventType);
void OnWindowClick(int event, int window);

// OnCollectionCanvasEvent: an event of the waveform canvas, at the event's own column;
// canvas_gestures.h tells what each event does.
void OnCollectionCanvasEvent(int eventType);

}  // namespace collection
