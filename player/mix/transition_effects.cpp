// Effects of a transition.
#include "player/mix/transition_effects.h"

#include "common/audio_library.h"
#include "player/settings/mix_settings.h"

// ApplyDampEffect: with "Gain control" on, adds the gain control to `channel`
// and sets its block; otherwise nothing. The effect handle is not kept: the
// effect goes with its channel. Any thread.
void ApplyDampEffect(uint32_t channel) {
  if (MixSettings.Damp == 0) return;
  // Without the effect (no stream, or its add-on missing) the song plays
  // without gain control; its parameters are then refused as well.
  const HFX fx = BASS_ChannelSetFX(channel, BASS_FX_BFX_DAMP, kDampPriority);
  (void)BASS_FXSetParameters(fx, &kDampParams);
}

uint32_t AddBeatFilter(uint32_t stream) {
  // As the gain control: no filter, the transition plays unfiltered.
  const HFX fx = BASS_ChannelSetFX(stream, BASS_FX_BFX_BQF, kBeatFilterPriority);
  (void)BASS_FXSetParameters(fx, &kBeatFilterParams);
  return fx;
}
