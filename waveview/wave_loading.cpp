// Loading keeps the whole file decoded once; every later range, scale or zoom is a
// slice of that copy, so no operation but the load ever decodes.
#include "waveview/wave_loading.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/audio_library.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "waveview/wave_columns.h"
#include "waveview/wave_cursor.h"
#include "waveview/wave_drawing.h"
#include "waveview/wave_preview.h"
#include "waveview/wave_scale.h"
#include "waveview/wave_view_state.h"

std::int64_t WaveDecodeLimitBytes = std::int64_t{1} << 31;

namespace {

constexpr DWORD kPlayFlags = BASS_UNICODE | BASS_STREAM_PRESCAN;                        // 0x80020000
constexpr DWORD kDecodeFlags = BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN;  // 0x80220000
constexpr std::int64_t kDecodeChunkBytes = std::int64_t{256} << 10;  // 64 blocks

// DecodeWholeFile: the decode stream from its start into a new copy of `bytes` bytes;
// bytes the decoder does not deliver stay silent. Each chunk is summarised into blocks
// while it is still in the cache. False when the copy cannot be had.
bool DecodeWholeFile(std::int64_t bytes) {
  std::unique_ptr<std::int16_t[]> block;
  try {
    block = std::make_unique_for_overwrite<std::int16_t[]>(static_cast<std::size_t>(bytes / 2));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const std::int64_t frames = bytes / 4;
  std::vector<WaveBlock> blocks;
  blocks.reserve(static_cast<std::size_t>(frames / kWaveBlockFrames));
  auto summarise = [&](std::int64_t upToFrame) {
    const std::int64_t from = static_cast<std::int64_t>(blocks.size()) * kWaveBlockFrames;
    const std::int64_t whole = (upToFrame - from) / kWaveBlockFrames * kWaveBlockFrames;
    if (whole <= 0) return;
    const std::vector<WaveBlock> more = BuildWaveBlocks(block.get() + 2 * from, whole);
    blocks.insert(blocks.end(), more.begin(), more.end());
  };
  auto* out = reinterpret_cast<unsigned char*>(block.get());
  std::int64_t done = 0;
  while (done < bytes) {
    const DWORD want = static_cast<DWORD>(std::min(kDecodeChunkBytes, bytes - done));
    const DWORD got = BASS_ChannelGetData(WaveView.decodeStream, out + done, want);
    if (got == DWORD(-1) || got == 0) break;
    done += got;
    summarise(done / 4);
    if (got < want) break;
  }
  std::memset(out + done, 0, static_cast<std::size_t>(bytes - done));
  summarise(frames);
  WaveView.blocks = std::move(blocks);
  WaveView.pcm = std::move(block);
  WaveView.pcmBytes = bytes;
  return true;
}

void ShowTooLong(const std::string& path) {
  gui::MessageBox("File too long", path + " is too long to show its waveform.", gui::kIconWarning);
}

}  // namespace

void UnloadWaveform() {
  // The preview stops while its stream still exists, so its sync goes with it.
  if (IsPreviewing()) StopPreview();
  if (WaveView.decodeStream != 0) BASS_StreamFree(WaveView.decodeStream);
  if (WaveView.playStream != 0) BASS_StreamFree(WaveView.playStream);
  WaveView.decodeStream = WaveView.playStream = 0;
  WaveView.skipSync = 0;
  WaveView.pcm.reset();
  WaveView.blocks.clear();
  WaveView.pcmBytes = WaveView.viewBytes = WaveView.bytesPerColumn = 0;
  WaveView.cursorColumn = 0;
  WaveView.selectDragging = 0;
  for (int image : {ImageMarkers, ImageWaveform, ImageCursor, ImageSelection}) gui::FreeImage(image);
  DrawWaveformPlaceholder();
  DisableViewControls();
  for (int g : {WaveHost.markerCombo, WaveHost.markerAddButton, WaveHost.markerDeleteButton}) EnableGadget(g, false);
}

void DisableViewControls() {
  for (int g : {WaveHost.playButton, WaveHost.zoomToSelectionButton, WaveHost.zoomInButton, WaveHost.zoomOutButton,
                WaveHost.zoomFullButton, WaveHost.scaleTrackBar})
    EnableGadget(g, false);
  WaveView.viewIsFull = 1;
  WaveView.zoomInDisabled = 1;
}

void ShowViewRange(std::int64_t b) {
  if (!WaveViewUsable()) return;
  const std::int64_t frames = WaveView.viewBytes / 4;
  const std::int64_t framesPerColumn = frames / WaveView.canvasWidth;
  if (framesPerColumn <= 0) return;
  WaveView.bytesPerColumn = 4 * framesPerColumn;
  b = std::max<std::int64_t>(0, b) & ~std::int64_t{3};
  std::vector<WaveColumn> columns(static_cast<std::size_t>(ColumnCountFor(frames, framesPerColumn)));
  if (b + frames * 4 <= WaveView.pcmBytes) {
    if (WaveHost.scaleTrackBar >= 0) gui::SetGadgetState(WaveHost.scaleTrackBar, WaveView.scale);
    ComputeColumnValuesFrom(columns, framesPerColumn, WaveView.pcm.get(), WaveView.blocks, b / 4, frames,
                            WaveView.scale);
  } else {  // a range reaching past the file's end: the missing frames are silence
    std::vector<std::int16_t> padded(static_cast<std::size_t>(frames * 2), 0);
    if (b < WaveView.pcmBytes)
      std::memcpy(padded.data(), WaveView.pcm.get() + b / 2, static_cast<std::size_t>(WaveView.pcmBytes - b));
    ComputeWaveColumns(columns, framesPerColumn, padded.data(), frames);
  }
  DrawWaveColumns(columns);
}

void LoadWaveform() {
  const std::string path = gui::GetGadgetText(WaveHost.fileField);
  if (!os::Exists(path)) {
    gui::MessageBox("File not found", path + " does not exist.", gui::kIconError);
    // The file shown before is not this record's: nothing of it may stay on the canvas,
    // take a marker or play.
    UnloadWaveform();
    return;
  }
  if (IsPreviewing()) StopPreview();
  if (BASS_StreamCreateFile == nullptr) {  // no audio engine in this process
    UnloadWaveform();
    return;
  }
  if (WaveView.decodeStream != 0) BASS_StreamFree(WaveView.decodeStream);
  if (WaveView.playStream != 0) BASS_StreamFree(WaveView.playStream);
  WaveView.pcm.reset();
  WaveView.blocks.clear();
  WaveView.pcmBytes = 0;
  WaveView.playStream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, kPlayFlags);
  WaveView.decodeStream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, kDecodeFlags);
  DefaultWaveScale();

  const QWORD length = WaveView.decodeStream ? BASS_ChannelGetLength(WaveView.decodeStream, BASS_POS_BYTE) : QWORD(-1);
  if (WaveView.playStream == 0 || length == QWORD(-1) || static_cast<std::int64_t>(length / 4) < WaveView.canvasWidth) {
    UnloadWaveform();
    return;
  }
  const std::int64_t bytes = static_cast<std::int64_t>(length) & ~std::int64_t{3};
  if (bytes > WaveDecodeLimitBytes || !DecodeWholeFile(bytes)) {
    UnloadWaveform();
    ShowTooLong(path);
    return;
  }
  WaveView.viewBytes = bytes;
  ShowViewRange(0);
  EditorRedrawMarkers(ImageMarkers);

  SetLabelTime(WaveLabel::ViewEnd, BytesToSeconds(WaveView.decodeStream, WaveView.viewBytes));
  SetLabelText(WaveLabel::ViewLength, LabelText(WaveLabel::ViewEnd));

  for (int g : {WaveHost.zoomToSelectionButton, WaveHost.zoomOutButton, WaveHost.zoomFullButton})
    EnableGadget(g, false);
  for (int g : {WaveHost.zoomInButton, WaveHost.playButton, WaveHost.markerCombo, WaveHost.markerAddButton,
                WaveHost.markerDeleteButton, WaveHost.saveButton, WaveHost.scaleTrackBar})
    EnableGadget(g, true);
  WaveView.zoomInDisabled = 0;
  WaveView.viewIsFull = 1;

  EditorRefreshMarkerControls();

  SetLabelTime(WaveLabel::Cursor, 0.0);
  WaveView.cursorColumn = 0;
  DrawCursorLine();
}
