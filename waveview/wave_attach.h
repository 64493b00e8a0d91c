// Embedding the view in its editor: the one call an editor makes once its window and
// controls exist; it stands above the rest of the view, whose events it binds.
#pragma once
#include "waveview/wave_view_state.h"

// AttachWaveView: embeds the view in its editor; called once after the editor has
// created its window and controls. Resets the view state (keeping the canvas size).
void AttachWaveView(const WaveViewHost& host);
