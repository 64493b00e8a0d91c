/*
 * Plays the loaded file through a second stream, opened from the decode stream's file name at the
 * first preview. TogglePreview fixes the end bound in previewEndBytes, sets an optional mix-time
 * jump over the skip range, seeks to the cursor and starts a 10 ms timer. OnPreviewTimer polls the
 * position, moves the cursor label and draws a play line over the resting layer until the bound is
 * reached. StopPreview removes the sync and the timer, puts back the resting layer and the cursor
 * label, and re-enables zoom buttons. playStream, skipSync and previewEndBytes in WaveView are the
 * state these calls share.
 */
#include "waveview/wave_preview.h"

#include <cstdint>
#include <string>

#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "waveview/audio_stream.h"
#include "waveview/wave_drawing.h"
#include "waveview/wave_view_state.h"

namespace {

constexpr DWORD kPlayFlags = BASS_UNICODE | BASS_STREAM_PRESCAN;  // 0x80020000

// True only when both skip fields exist and both hold text; begin and end are written only then.
bool SkipRangeSet(double& begin, double& end) {
  if (WaveHost.skipBeginField < 0 || WaveHost.skipEndField < 0) return false;
  const std::string b = gui::GetGadgetText(WaveHost.skipBeginField);
  const std::string e = gui::GetGadgetText(WaveHost.skipEndField);
  if (b.empty() || e.empty()) return false;
  begin = ParseTime(b);
  end = ParseTime(e);
  return true;
}

// Puts back the selection layer when a selection exists, else the cursor layer, wiping the play
// line; nothing when that layer was never grabbed.
void ShowResting() {
  const int image = SelectionExists() ? ImageSelection : ImageCursor;
  if (!gui::IsImage(image) || !gui::StartDrawing(gui::CanvasOutput(WaveHost.canvas))) return;
  gui::DrawImage(gui::ImageHandle(image), 0, 0);
  gui::StopDrawing();
}

}  // namespace

bool OpenPreviewStream() {
  // An open stream is reused, so the file is opened for playing once per load.
  if (WaveView.playStream != 0) return true;
  if (!WaveViewUsable()) return false;
  BASS_CHANNELINFO info{};
  // The path comes from the decode stream, so the preview plays the very file that was loaded.
  if (!BASS_ChannelGetInfo(WaveView.decodeStream, &info) || info.filename == nullptr) return false;
  const std::string path = info.filename;
  WaveView.playStream = OpenFileStream(path, kPlayFlags);
  return WaveView.playStream != 0;
}

void TogglePreview() {
  if (!WaveViewUsable() || !OpenPreviewStream()) return;
  const HSTREAM play = WaveView.playStream;
  // The bound is refreshed on every toggle, in bytes of the playing stream.
  WaveView.previewEndBytes = SecondsToBytes(
      play, LabelTime(SelectionExists() ? WaveLabel::SelectionEnd : WaveLabel::ViewEnd));
  // Either flag counts as a running preview, so this press stops it.
  if (IsPreviewing() || BASS_ChannelIsActive(play) == BASS_ACTIVE_PLAYING) {
    StopPreview();
    return;
  }
  gui::SetGadgetText(WaveHost.playButton, "Stop");
  // The start is taken in bytes of the decode stream, which opened the same file.
  const std::int64_t start = SecondsToBytes(WaveView.decodeStream, LabelTime(WaveLabel::Cursor));
  EnableGadget(WaveHost.playButton, true);
  // Zooming is off while the preview plays; StopPreview enables the buttons again.
  for (int g : {WaveHost.zoomOutButton, WaveHost.zoomFullButton, WaveHost.zoomToSelectionButton}) EnableGadget(g, false);
  WaveView.viewIsFull = 1;
  double skipBegin = 0, skipEnd = 0;
  if (SkipRangeSet(skipBegin, skipEnd)) {
    const std::int64_t sb = SecondsToBytes(play, skipBegin), se = SecondsToBytes(play, skipEnd);
    // The skip end travels in the sync's user pointer, so the callback needs no view state; the
    // mix-time sync fires when mixing reaches byte sb.
    WaveView.skipSync = BASS_ChannelSetSync(play, BASS_SYNC_MIXTIME | BASS_SYNC_POS, static_cast<QWORD>(sb),
                                            OnPreviewSkipSync, reinterpret_cast<void*>(static_cast<std::uintptr_t>(se)));
  }
  // A preview that cannot start from the cursor is not shown as playing.
  if (!BASS_ChannelSetPosition(play, static_cast<QWORD>(start), BASS_POS_BYTE) || !BASS_ChannelPlay(play, FALSE)) {
    // StopPreview also resets the button text and removes the sync just set.
    StopPreview();
    return;
  }
  // Every 10 ms this timer drives OnPreviewTimer.
  gui::AddWindowTimer(WaveHost.window, TimerPreview, 10);
}

void OnPreviewSkipSync(HSYNC, DWORD channel, DWORD, void* user) {
  // Nothing on the engine's thread may tell the user: a jump the engine
  // refuses plays the skip range through, and the preview goes on.
  (void)BASS_ChannelSetPosition(channel, static_cast<QWORD>(reinterpret_cast<std::uintptr_t>(user)), BASS_POS_BYTE);
}

void OnPreviewTimer() {
  if (!IsPreviewing()) return;  // a tick queued before the preview stopped
  const QWORD raw = BASS_ChannelGetPosition(WaveView.playStream, BASS_POS_BYTE);
  // A position the engine cannot give counts as the end bound, so the preview stops.
  const std::int64_t pos = raw == QWORD(-1) ? WaveView.previewEndBytes : static_cast<std::int64_t>(raw);
  if (pos >= WaveView.previewEndBytes) {
    StopPreview();
    return;
  }
  SetLabelTime(WaveLabel::Cursor, BytesToSeconds(WaveView.playStream, pos));
  // A bytesPerColumn of 0 means no range is shown; it also keeps the division below from dividing
  // by zero.
  if (WaveView.bytesPerColumn <= 0) return;
  const std::int64_t begin = SecondsToBytes(WaveView.playStream, LabelTime(WaveLabel::ViewBegin));
  const int image = SelectionExists() ? ImageSelection : ImageCursor;
  if (!gui::StartDrawing(gui::CanvasOutput(WaveHost.canvas))) return;
  gui::DrawImage(gui::ImageHandle(image), 0, 0);
  // Column of the play line: with a view begin of 40000, pos 52000 and 4000 bytes per column,
  // (52000 - 40000) / 4000 = column 3.
  gui::Box(static_cast<int>((pos - begin) / WaveView.bytesPerColumn), 0, 1, static_cast<int>(WaveView.canvasHeight),
           kPlayLineColour);
  gui::StopDrawing();
}

void StopPreview() {
  if (WaveView.playStream != 0) {
    // The engine refuses only a handle it no longer knows: a stream that is gone
    // plays nothing and holds no sync.
    (void)BASS_ChannelStop(WaveView.playStream);
    if (WaveView.skipSync != 0) (void)BASS_ChannelRemoveSync(WaveView.playStream, WaveView.skipSync);
  }
  WaveView.skipSync = 0;
  gui::SetGadgetText(WaveHost.playButton, "Play");
  gui::RemoveWindowTimer(WaveHost.window, TimerPreview);
  // With no shown range only the Play button is brought up to date.
  if (!WaveViewUsable() || WaveView.bytesPerColumn <= 0) {
    UpdatePlayButtonState();
    return;
  }
  ShowResting();
  if (SelectionExists()) {
    SetLabelText(WaveLabel::Cursor, LabelText(WaveLabel::SelectionBegin));
    // Texts are compared, so a selection that covers the shown view keeps zoom-to-selection
    // disabled.
    const bool wholeView = LabelText(WaveLabel::SelectionBegin) == LabelText(WaveLabel::ViewBegin) &&
                           LabelText(WaveLabel::SelectionEnd) == LabelText(WaveLabel::ViewEnd);
    EnableGadget(WaveHost.zoomToSelectionButton, !wholeView);
  } else {
    const HSTREAM s = WaveView.decodeStream;
    const std::int64_t vb = SecondsToBytes(s, LabelTime(WaveLabel::ViewBegin));
    // The cursor returns to its column: view begin 8000, column 5 and 400 bytes per column give
    // byte 10000.
    SetLabelTime(WaveLabel::Cursor, BytesToSeconds(s, vb + WaveView.bytesPerColumn * WaveView.cursorColumn));
  }
  // Zooming out is offered only while the view shows less than the whole file.
  if (WaveView.viewBytes < WaveView.pcmBytes) {
    EnableGadget(WaveHost.zoomFullButton, true);
    EnableGadget(WaveHost.zoomOutButton, true);
    WaveView.viewIsFull = 0;
  }
  UpdatePlayButtonState();
}

void UpdatePlayButtonState() {
  if (!WaveViewUsable()) {
    EnableGadget(WaveHost.playButton, false);
    return;
  }
  double skipBegin = 0, skipEnd = 0;
  const double cursor = LabelTime(WaveLabel::Cursor);
  // During a preview Play stays enabled so it can stop; a cursor exactly on a skip bound may still
  // play.
  const bool inside = !IsPreviewing() && SkipRangeSet(skipBegin, skipEnd) && skipBegin < cursor && cursor < skipEnd;
  EnableGadget(WaveHost.playButton, !inside);
}

void UpdateMarkerButtons(std::string_view name, std::string_view value) {
  if (gui::GetGadgetText(WaveHost.markerCombo) != name) return;
  // A marker is placed at the cursor in the shown file: without one, none is placed.
  const bool shown = WaveViewUsable();
  EnableGadget(WaveHost.markerAddButton, shown && value.empty());
  EnableGadget(WaveHost.markerDeleteButton, shown && !value.empty());
}

void OnPlayButton(int) {
  TogglePreview();
  // Focus goes back to the canvas after the click.
  gui::SetActiveGadget(WaveHost.canvas);
}

void OnSaveButton(int) { (void)EditorSaveRecord(); }

void OnEditorHelpButton(int) { OpenDocumentation(); }
