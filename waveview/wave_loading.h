// Loading a file into the view and showing a range of it.
#pragma once
#include <cstdint>

// WaveDecodeLimitBytes: the largest decoded copy the view keeps (16-bit stereo bytes);
// a longer file shows the placeholder and a box. Two GiB, over three hours at 44.1 kHz.
extern std::int64_t WaveDecodeLimitBytes;

// LoadWaveform: loads the file named in the File field and shows all of it; the editor
// has reset the seven labels. A missing path shows "File not found"; it, a file that does
// not open, holds fewer frames than the canvas has columns, or is too long to keep
// decoded leaves the view unloaded (UnloadWaveform).
void LoadWaveform();

// UnloadWaveform: stops a running preview, frees both streams, the decoded copy and the
// image layers, shows the placeholder and disables the view's controls (Play, zoom,
// Scale) and the marker combo and buttons: the view shows no file.
void UnloadWaveform();

// ShowViewRange: the view decode: the viewBytes bytes from byte position b, taken from
// the decoded copy (bytes past its end read as silence), computed on the canvas's
// columns and drawn. Sets bytesPerColumn. Nothing while the view is not usable.
void ShowViewRange(std::int64_t b);

// DisableViewControls: Play, the four zoom buttons and the Scale trackbar disabled,
// both wheel flags set so the wheel does nothing.
void DisableViewControls();
