// The amplitude scale of the drawing: its default and the Scale trackbar.
#pragma once
#include <cstdint>

// WaveScaleFor: the default scale for a main window `windowHeight` pixels high (inner)
// on a desktop `desktopHeight` pixels high: the integer part of the ratio x 100, taken
// in single precision; 0 when the ratio is not finite. Not clamped to the trackbar.
std::int64_t WaveScaleFor(int windowHeight, int desktopHeight);

// DefaultWaveScale: sets the view's scale from the host's main window and the first desktop.
void DefaultWaveScale();

// OnScaleChange: the Scale trackbar's event handler. The drawing follows on the next
// EventWaveformScale, so a burst of slider steps is drawn once, at the latest position.
void OnScaleChange();

// ApplyScaleChange: redraws the current range at the trackbar's position, then the
// markers and the cursor or selection. Answers EventWaveformScale.
void ApplyScaleChange();
