// The amplitude scale a load starts with: taken from the host's window height on the
// desktop, before the user moves the Scale trackbar.
#pragma once
#include <cstdint>

// WaveScaleFor: the default scale for a main window `windowHeight` pixels high (inner)
// on a desktop `desktopHeight` pixels high: the integer part of the ratio x 100, taken
// in single precision; 0 when the ratio is not finite. Not clamped to the trackbar.
std::int64_t WaveScaleFor(int windowHeight, int desktopHeight);

// DefaultWaveScale: sets the view's scale from the host's main window and the first desktop.
void DefaultWaveScale();
