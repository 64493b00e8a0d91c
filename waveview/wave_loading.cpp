// Loading keeps the whole file decoded once; every later range, scale or zoom is a
// slice of that copy, so no operation but the load ever decodes.
#include "waveview/wave_loading.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/audio_library.h"
#include "common/time_text.h"
#include "platform/gui/gui.h"
#include "platform/os/files.h"
#include "waveview/audio_stream.h"
#include "waveview/default_wave_scale.h"
#include "waveview/wave_columns.h"
#include "waveview/wave_drawing.h"
#include "waveview/wave_preview.h"
#include "waveview/wave_view_state.h"

namespace {

constexpr DWORD kDecodeFlags = BASS_UNICODE | BASS_STREAM_DECODE | BASS_STREAM_PRESCAN;  // 0x80220000
constexpr std::int64_t kDecodeChunkBytes = std::int64_t{256} << 10;  // 64 blocks

// PutWavHeader: the 44-byte header of a 16-bit stereo WAV file of `dataBytes` bytes of
// samples at `rate` Hz, little-endian, at `out`.
void PutWavHeader(unsigned char* out, std::uint32_t rate, std::uint32_t dataBytes) {
  auto put = [&out](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) *out++ = static_cast<unsigned char>(v >> (8 * i));
  };
  auto text = [&out](const char* t) {
    std::memcpy(out, t, 4);
    out += 4;
  };
  text("RIFF");
  put(36 + dataBytes, 4);
  text("WAVE");
  text("fmt ");
  put(16, 4);
  put(1, 2);  // integer PCM
  put(2, 2);
  put(rate, 4);
  put(rate * 4, 4);
  put(4, 2);
  put(16, 2);
  text("data");
  put(dataBytes, 4);
}

// DecodeWholeFile: the decode stream from its start into `copy`, made `bytes` bytes
// long behind a WAV header (the pages it holds from the last file are filled again, not
// mapped anew); bytes the decoder does not deliver stay silent. Each chunk is summarised
// into blocks while it is still in the cache. False when the copy cannot be had.
bool DecodeWholeFile(std::int64_t bytes, os::PageBuffer copy) {
  const std::size_t headerBytes = 2 * kWavHeaderSamples;
  if (!copy.Resize(headerBytes + static_cast<std::size_t>(bytes))) return false;
  BASS_CHANNELINFO info{};
  // Opened just now, so known to the engine; were it refused, the header's rate of 0
  // would only keep the copy from opening as a stream, and the import reads the file.
  (void)BASS_ChannelGetInfo(WaveView.decodeStream, &info);
  PutWavHeader(copy.data(), info.freq, static_cast<std::uint32_t>(bytes));
  unsigned char* const out = copy.data() + headerBytes;
  const auto* const block = reinterpret_cast<const std::int16_t*>(out);
  const std::int64_t frames = bytes / 4;
  std::vector<WaveBlock> blocks;
  blocks.reserve(static_cast<std::size_t>(frames / kWaveBlockFrames));
  auto summarise = [&](std::int64_t upToFrame) {
    const std::int64_t from = static_cast<std::int64_t>(blocks.size()) * kWaveBlockFrames;
    const std::int64_t whole = (upToFrame - from) / kWaveBlockFrames * kWaveBlockFrames;
    if (whole <= 0) return;
    const std::vector<WaveBlock> more = BuildWaveBlocks(block + 2 * from, whole);
    blocks.insert(blocks.end(), more.begin(), more.end());
  };
  std::int64_t done = 0;
  while (done < bytes) {
    const DWORD want = static_cast<DWORD>(std::min(kDecodeChunkBytes, bytes - done));
    copy.PrepareToWrite(headerBytes + static_cast<std::size_t>(done), want);
    const DWORD got = BASS_ChannelGetData(WaveView.decodeStream, out + done, want);
    if (got == DWORD(-1) || got == 0) break;
    done += got;
    summarise(done / 4);
    if (got < want) break;
  }
  std::memset(out + done, 0, static_cast<std::size_t>(bytes - done));
  summarise(frames);
  WaveView.blocks = std::move(blocks);
  WaveView.pcm = std::move(copy);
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
  // The stop put the cursor back on its column of the view that goes now:
  // with no file the cursor is at its start, as on an empty form.
  SetLabelTime(WaveLabel::Cursor, 0.0);
  FreeStream(WaveView.decodeStream);
  FreeStream(WaveView.playStream);
  WaveView.skipSync = 0;
  WaveView.pcm.Reset();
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
    ComputeColumnValuesFrom(columns, framesPerColumn, WaveSamples(), WaveView.blocks, b / 4, frames,
                            WaveView.scale);
  } else {  // a range reaching past the file's end: the missing frames are silence
    std::vector<std::int16_t> padded(static_cast<std::size_t>(frames * 2), 0);
    if (b < WaveView.pcmBytes)
      std::memcpy(padded.data(), WaveSamples() + b / 2, static_cast<std::size_t>(WaveView.pcmBytes - b));
    ComputeWaveColumns(columns, framesPerColumn, padded.data(), frames);
  }
  DrawWaveColumns(columns);
}

const std::int16_t* WaveSamples() {
  return WaveView.pcm ? reinterpret_cast<const std::int16_t*>(WaveView.pcm.data()) + kWavHeaderSamples : nullptr;
}

HSTREAM OpenDecodedCopyStream() {
  if (!WaveViewUsable()) return 0;
  const QWORD fileBytes = 2 * kWavHeaderSamples + static_cast<QWORD>(WaveView.pcmBytes);
  return OpenMemoryStream(WaveView.pcm.data(), fileBytes, BASS_STREAM_DECODE);
}

void LoadWaveform() {
  const std::string path = EditorFilePath();
  if (!os::Exists(path)) {
    gui::MessageBox("File not found", path + " does not exist.", gui::kIconError);
    // The file shown before is not this record's: nothing of it may stay on the canvas,
    // take a marker or play.
    UnloadWaveform();
    return;
  }
  if (IsPreviewing()) StopPreview();
  // No audio engine in this process; or not a regular file: opening a named
  // pipe or a device waits until something writes to it, perhaps for ever.
  if (BASS_StreamCreateFile == nullptr || !os::IsFile(path)) {
    UnloadWaveform();
    return;
  }
  FreeStream(WaveView.decodeStream);
  FreeStream(WaveView.playStream);
  // The last file's copy is filled again with this one; it is freed if this one fails.
  os::PageBuffer lastCopy = std::move(WaveView.pcm);
  WaveView.blocks.clear();
  WaveView.pcmBytes = 0;
  // The file is opened (and an MP3 scanned) once here; the preview's stream
  // waits for the first preview (OpenPreviewStream).
  WaveView.playStream = 0;
  WaveView.decodeStream = OpenFileStream(path, kDecodeFlags);
  DefaultWaveScale();

  const QWORD length = WaveView.decodeStream ? BASS_ChannelGetLength(WaveView.decodeStream, BASS_POS_BYTE) : QWORD(-1);
  if (length == QWORD(-1) || static_cast<std::int64_t>(length / 4) < WaveView.canvasWidth) {
    UnloadWaveform();
    return;
  }
  const std::int64_t bytes = static_cast<std::int64_t>(length) & ~std::int64_t{3};
  if (bytes > WaveDecodeLimitBytes || !DecodeWholeFile(bytes, std::move(lastCopy))) {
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
