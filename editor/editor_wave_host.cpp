// The waveform view's host as both editors fill it.
#include "editor/editor_wave_host.h"

#include "platform/gui/gui.h"
#include "waveview/wave_attach.h"

void AttachEditorWaveView(const WaveViewHost& host) {
  WaveView.canvasWidth = gui::GadgetWidth(host.canvas);
  WaveView.canvasHeight = gui::GadgetHeight(host.canvas);
  AttachWaveView(host);
}
