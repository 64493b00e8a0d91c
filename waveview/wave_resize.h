// Settling a window resize: the controls follow every size event at once, the waveform
// is recomputed once, after the size has stopped changing.
//
// The settling's state is ResizeSettle (wave_view_state.h).
#pragma once
#include "waveview/wave_view_state.h"

// OnWindowSizeLive: bound to the main window's size event: moves and scales the
// registered controls, fonts re-picked, images kept.
void OnWindowSizeLive();

// OnWindowSizeDebounced: bound to the main window's size and timer events. Fits the
// cursor label's bold font to the label's size; a size event arms TimerResizeSettle
// (999, 200 ms); at a tick of that timer while armed at which the size equals the
// previous tick's, it disarms and posts EventWaveformResized, which the editor answers
// with RedrawWaveformView.
void OnWindowSizeDebounced();
