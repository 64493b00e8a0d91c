// Loading a file into the view and showing a range of it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/audio/audio_api.h"
#include "waveview/wave_view_state.h"

// kWavHeaderSamples: the decoded copy begins with a 44-byte WAV header, 22 samples long.
inline constexpr std::size_t kWavHeaderSamples = 22;

// The largest decoded copy the view keeps is WaveDecodeLimitBytes (wave_view_state.h).

// LoadWaveform: loads the file named in the File field and shows all of it; the editor
// has reset the seven labels (the path is the one the field shows, FormPath). A missing
// path shows "File not found"; it, anything but a regular file, a file that does not
// open, holds fewer frames than the canvas has columns, or is too long to keep decoded
// leaves the view unloaded (UnloadWaveform).
void LoadWaveform();

// UnloadWaveform: stops a running preview, puts the cursor (label and column) at the
// start, frees both streams, the decoded copy and the image layers, shows the
// placeholder and disables the view's controls (Play, zoom, Scale) and the marker combo
// and buttons: the view shows no file.
void UnloadWaveform();

// WaveSamples: the decoded copy's samples (16-bit, L R interleaved, pcmBytes bytes), which
// follow a WAV header in WaveView.pcm; nullptr when nothing is loaded.
const std::int16_t* WaveSamples();

// OpenDecodedCopyStream: a decoding stream of the decoded copy itself (the WAV file it
// forms in memory): the loaded file's samples, frame for frame, without decoding the file
// again. The caller frees it before the next load; 0 when nothing is loaded.
[[nodiscard]] HSTREAM OpenDecodedCopyStream();

// ShowViewRange: the view decode: the viewBytes bytes from byte position b, taken from
// the decoded copy (bytes past its end read as silence), computed on the canvas's
// columns and drawn. Sets bytesPerColumn. Nothing while the view is not usable.
void ShowViewRange(std::int64_t b);

// DisableViewControls: Play, the four zoom buttons and the Scale trackbar disabled,
// both wheel flags set so the wheel does nothing.
void DisableViewControls();
