/*
 * Attaching resets the view, stores the host and binds the scale event to its window.
 */
#include "waveview/wave_attach.h"

#include "platform/gui/gui.h"
#include "waveview/wave_scale.h"

void AttachWaveView(const WaveViewHost& host) {
  ResetWaveView();
  WaveHost = host;
  // An earlier scale binding is dropped first, so attaching again leaves only one handler bound.
  if (SharedEditor.scaleBinding >= 0) gui::UnbindEvent(SharedEditor.scaleBinding);
  SharedEditor.scaleBinding = gui::BindEvent(EventWaveformScale, ApplyScaleChange, host.window);
}
