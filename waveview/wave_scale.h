// The Scale trackbar: the amplitude scale of the drawing as the user sets it (its
// default is in default_wave_scale.h).
#pragma once

// OnScaleChange: the Scale trackbar's event handler. The drawing follows on the next
// EventWaveformScale, so a burst of slider steps is drawn once, at the latest position.
void OnScaleChange();

// ApplyScaleChange: redraws the current range at the trackbar's position, then the
// markers and the cursor or selection. Answers EventWaveformScale.
void ApplyScaleChange();
