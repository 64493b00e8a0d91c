// The waveform view's host as both editors fill it.
#include "waveview/editor_wave_host.h"

void AttachEditorWaveView(const WaveViewHost& host, int canvasWidth, int canvasHeight) {
  WaveView.canvasWidth = canvasWidth;
  WaveView.canvasHeight = canvasHeight;
  AttachWaveView(host);
}
