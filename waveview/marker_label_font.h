// The font of the marker labels both editors draw on the waveform.
#pragma once

// MarkerLabelFont: the number of the "Courier New" 8-point font, loaded at the first
// call and kept for the run (SharedEditor.markerLabelFont); 0 when it cannot be loaded.
int MarkerLabelFont();
