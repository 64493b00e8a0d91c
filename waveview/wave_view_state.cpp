// The view's state, its host and the label helpers.
#include "waveview/wave_view_state.h"

#include <cassert>

#include "common/audio_library.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "waveview/audio_stream.h"

// The single program-wide instance; WaveView, WaveHost, ResizeSettle and WaveDecodeLimitBytes are
// references into it, so every routine of the view shares this state.
SharedEditorState SharedEditor;

void ResetWaveView() {
  // Both streams are freed before the assignment below, because the assignment sets their handles
  // to 0 and they could not be freed afterwards.
  FreeStream(WaveView.decodeStream);
  FreeStream(WaveView.playStream);
  // The canvas size belongs to the host's gadget and not to the file, so it is kept across the
  // reset.
  const std::int64_t w = WaveView.canvasWidth, h = WaveView.canvasHeight;
  WaveView = WaveViewState{};
  WaveView.canvasWidth = w;
  WaveView.canvasHeight = h;
}

void EditorRedrawMarkers(int baseImage) {
  assert(baseImage == ImageMarkers || baseImage == ImageWaveform);
  // When the host supplies its own role, that role alone draws and grabs ImageMarkers.
  if (WaveHost.redrawMarkers) {
    WaveHost.redrawMarkers(baseImage);
    return;
  }
  // If drawing cannot start, ImageMarkers keeps its previous contents.
  if (!gui::StartDrawing(gui::CanvasOutput(WaveHost.canvas))) return;
  gui::DrawImage(gui::ImageHandle(baseImage), 0, 0);
  gui::GrabDrawingImage(ImageMarkers, 0, 0, static_cast<int>(WaveView.canvasWidth),
                        static_cast<int>(WaveView.canvasHeight));
  gui::StopDrawing();
}

std::string EditorSaveRecord() { return WaveHost.saveRecord ? WaveHost.saveRecord() : std::string(); }

void EditorRefreshMarkerControls() {
  if (WaveHost.refreshMarkerControls) WaveHost.refreshMarkerControls();
}

std::string EditorFilePath() {
  // The host's role comes first because the field only displays the path; without the role, the
  // field's text is used.
  return WaveHost.filePath ? WaveHost.filePath() : gui::GetGadgetText(WaveHost.fileField);
}

int LabelGadget(WaveLabel label) {
  switch (label) {
    case WaveLabel::ViewBegin: return WaveHost.viewBeginLabel;
    case WaveLabel::ViewEnd: return WaveHost.viewEndLabel;
    case WaveLabel::ViewLength: return WaveHost.viewLengthLabel;
    case WaveLabel::SelectionBegin: return WaveHost.selectionBeginLabel;
    case WaveLabel::SelectionEnd: return WaveHost.selectionEndLabel;
    case WaveLabel::SelectionLength: return WaveHost.selectionLengthLabel;
    case WaveLabel::Cursor: return WaveHost.cursorLabel;
  }
  // Reached only for a value outside the seven labels; EnableGadget treats -1 as no control.
  return -1;
}

std::string LabelText(WaveLabel label) { return gui::GetGadgetText(LabelGadget(label)); }
void SetLabelText(WaveLabel label, std::string_view text) { gui::SetGadgetText(LabelGadget(label), text); }
double LabelTime(WaveLabel label) { return ParseTime(LabelText(label)); }
void SetLabelTime(WaveLabel label, double seconds) { SetLabelText(label, FormatTime(seconds)); }

void ResetWaveLabels() {
  for (WaveLabel l : {WaveLabel::ViewBegin, WaveLabel::ViewEnd, WaveLabel::ViewLength, WaveLabel::SelectionBegin,
                      WaveLabel::SelectionEnd, WaveLabel::SelectionLength, WaveLabel::Cursor})
    SetLabelTime(l, 0.0);
}

// The test compares text, so any length whose formatted text equals the zero text counts as no
// selection.
bool SelectionExists() { return LabelText(WaveLabel::SelectionLength) != kZeroTimeText; }
bool IsPreviewing() { return gui::GetGadgetText(WaveHost.playButton) == "Stop"; }
bool FileFieldEmpty() { return gui::GetGadgetText(WaveHost.fileField).empty(); }

bool WaveViewUsable() {
  // A frame is 4 bytes, so a canvas 710 columns wide needs pcmBytes of at least 2840.
  return WaveView.decodeStream != 0 && WaveView.pcm && WaveView.canvasWidth > 0 &&
         WaveView.pcmBytes / 4 >= WaveView.canvasWidth;
}

std::int64_t SecondsToBytes(HSTREAM stream, double seconds) {
  const QWORD b = BASS_ChannelSeconds2Bytes(stream, seconds);
  // BASS reports failure as QWORD(-1), which becomes -1 here so callers can test it as a signed
  // value.
  return b == QWORD(-1) ? -1 : static_cast<std::int64_t>(b);
}

double BytesToSeconds(HSTREAM stream, std::int64_t bytes) {
  // Negative counts are clamped to 0 so that the cast to QWORD cannot wrap to a huge length.
  if (bytes < 0) bytes = 0;
  return BASS_ChannelBytes2Seconds(stream, static_cast<QWORD>(bytes));
}

void EnableGadget(int gadget, bool enable) {
  // The control is disabled with the inverse of enable; -1 marks a control the host does not have.
  if (gadget >= 0) gui::DisableGadget(gadget, !enable);
}
