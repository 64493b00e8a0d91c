// The waveform view's one instance per program: its state, the image layers, the seven
// time labels in which it keeps its times, and the host editor it is embedded in; with
// them the state of the other pieces of this folder (SharedEditorState).
//
// Ownership: everything here belongs to the GUI thread. The only code of the view that
// runs elsewhere is the preview's skip sync (wave_preview.h), which touches none of it.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_api.h"
#include "platform/os/page_buffer.h"
#include "waveview/cursor_font_size.h"
#include "waveview/wave_block.h"
#include "waveview/wave_simd.h"

// Image layers, numbered images of the canvas's size grabbed after drawing.
inline constexpr int ImageMarkers = 2;    // waveform and markers
inline constexpr int ImageCursor = 3;     // ImageMarkers with the dotted cursor line
inline constexpr int ImageSelection = 5;  // ImageMarkers with the selection highlight
inline constexpr int ImageWaveform = 6;   // the bare waveform

// Window timers and the custom events of the view, on the host's main window.
inline constexpr int TimerPreview = 0;         // 10 ms while a preview plays
inline constexpr int TimerResizeSettle = 999;  // 200 ms while a resize settles
inline constexpr int EventWaveformResized = 0x10000;  // answered by RedrawWaveformView
// Posted by the Scale trackbar so that a burst of slider steps is drawn once, at the
// latest position; the view answers it itself through a binding.
inline constexpr int EventWaveformScale = 0x10001;

inline constexpr std::string_view kZeroTimeText = "00:00.0000";

// WaveViewState: integers are 64-bit signed. Byte counts are of the 16-bit stereo
// decoded data, 4 bytes a frame.
struct WaveViewState {
  HSTREAM playStream = 0;       // the file for the preview
  HSTREAM decodeStream = 0;     // the file for conversions between bytes and seconds
  // The whole file decoded, L R interleaved, behind a WAV header (WaveSamples).
  os::PageBuffer pcm;
  std::int64_t pcmBytes = 0;    // bytes held by pcm (the file's length); 0: nothing loaded
  std::vector<WaveBlock> blocks;  // summaries of pcm, for long columns
  std::int64_t viewBytes = 0;   // length of the view
  std::int64_t bytesPerColumn = 0;
  std::int64_t canvasWidth = 710, canvasHeight = 220;
  std::int64_t cursorColumn = 0;  // the cursor's column; the anchor of a selection
  std::int64_t scale = 0;         // amplitude scale of the drawing
  std::uint8_t viewIsFull = 1;    // whole file in view, or previewing: the wheel does not zoom out
  std::uint8_t zoomInDisabled = 0;
  std::int64_t previewEndBytes = 0;
  HSYNC skipSync = 0;
  std::uint8_t selectDragging = 0;  // 1 while the mouse drags a selection
  bool scaleChangePending = false;  // an EventWaveformScale is queued
  bool controlsSuspended = false;   // the canvas outgrew the file; the controls wait for it
};

// WaveViewHost: what the view needs of the editor it is embedded in: its main window,
// the gadget numbers of the canvas, the File field, the seven time labels, the buttons,
// the marker controls and (collection editor only) the two skip fields, and the four
// editor roles. A gadget number of -1 means the editor has no such control.
struct WaveViewHost {
  int window = -1;
  int canvas = -1;
  int fileField = -1;
  int cursorLabel = -1;
  int selectionBeginLabel = -1, selectionEndLabel = -1, selectionLengthLabel = -1;
  int viewBeginLabel = -1, viewEndLabel = -1, viewLengthLabel = -1;
  int playButton = -1, zoomToSelectionButton = -1, zoomInButton = -1, zoomOutButton = -1,
      zoomFullButton = -1, scaleTrackBar = -1;
  int markerCombo = -1, markerAddButton = -1, markerDeleteButton = -1, saveButton = -1;
  int skipBeginField = -1, skipEndField = -1;
  // EditorRedrawMarkers(base image): draws that image on the canvas, the markers over it,
  // and grabs the canvas as ImageMarkers. Empty: the base image without markers.
  std::function<void(int)> redrawMarkers;
  // EditorSaveRecord: saves the form; returns the validation text. Empty: nothing saved.
  std::function<std::string()> saveRecord;
  // EditorRefreshMarkerControls: sets the marker buttons for the cursor. Empty: nothing.
  std::function<void()> refreshMarkerControls;
  // EditorFilePath: the path of the file the File field shows (an editor keeps it byte for
  // byte beside the field, which only shows it). Empty: the field's text.
  std::function<std::string()> filePath;
};

// ResizeSettleState: how far a resize of the main window has settled (wave_resize.h).
struct ResizeSettleState {
  bool armed = false;         // TimerResizeSettle runs
  int lastTickWidth = 0;      // the main window's inner size at the previous tick
  int lastTickHeight = 0;
};

// SharedEditorState: the state of everything both editors share from this folder, one
// instance per program (SharedEditor), owned by the GUI thread as above.
struct SharedEditorState {
  WaveViewState WaveView;
  WaveViewHost WaveHost;
  ResizeSettleState ResizeSettle;
  // The largest decoded copy the view keeps (16-bit stereo bytes); a longer file shows
  // the placeholder and a box. Two GiB, over three hours at 44.1 kHz (wave_loading.h).
  std::int64_t WaveDecodeLimitBytes = std::int64_t{1} << 31;
  // The binding through which the view answers EventWaveformScale; -1 before the first
  // AttachWaveView (wave_attach.h).
  int scaleBinding = -1;
  // The cursor label's bold fonts by point size, loaded once a size (cursor_font.h).
  std::array<int, kCursorFontLargestPoints + 1> cursorFonts{};
  // The widest column loop allowed (LimitWaveSimd); atomic, the one member any thread
  // may touch, as a comparison may set it while another thread computes columns.
  std::atomic<WaveSimd> waveSimdLimit{WaveSimd::kAvx2};
};
extern SharedEditorState SharedEditor;

// The members under the names the view's routines and the editors use.
inline WaveViewState& WaveView = SharedEditor.WaveView;
inline WaveViewHost& WaveHost = SharedEditor.WaveHost;
inline ResizeSettleState& ResizeSettle = SharedEditor.ResizeSettle;
inline std::int64_t& WaveDecodeLimitBytes = SharedEditor.WaveDecodeLimitBytes;

// ResetWaveView: frees both streams and the decoded copy and returns every field to its
// start value but the canvas size; no preview may be running.
void ResetWaveView();

// The editor roles as the view calls them.
void EditorRedrawMarkers(int baseImage);
std::string EditorSaveRecord();
void EditorRefreshMarkerControls();
std::string EditorFilePath();

// WaveViewLabels: the seven labels; every time is kept as the label's text.
enum class WaveLabel { ViewBegin, ViewEnd, ViewLength, SelectionBegin, SelectionEnd, SelectionLength, Cursor };
int LabelGadget(WaveLabel label);
std::string LabelText(WaveLabel label);
void SetLabelText(WaveLabel label, std::string_view text);
double LabelTime(WaveLabel label);             // ParseTime of the text
void SetLabelTime(WaveLabel label, double seconds);  // FormatTime into the text
// ResetWaveLabels: all seven to "00:00.0000", as the editors do before LoadWaveform.
void ResetWaveLabels();

// SelectionExists: the selection length label differs from "00:00.0000".
bool SelectionExists();
// IsPreviewing: the Play button's caption is "Stop".
bool IsPreviewing();
// FileFieldEmpty: no file is named in the File field.
bool FileFieldEmpty();

// WaveViewUsable: a file is loaded and holds at least one frame per canvas column; every
// column computation returns early otherwise.
bool WaveViewUsable();

// Byte and second conversions on the decode stream, as signed numbers; -1 on failure.
std::int64_t SecondsToBytes(HSTREAM stream, double seconds);
double BytesToSeconds(HSTREAM stream, std::int64_t bytes);

// EnableGadget: enables (true) or disables a control of the host; -1 is ignored.
void EnableGadget(int gadget, bool enable);
