// The broadcast start of a new mix: the attempt runs on the broadcast worker,
// and its boxes come when it ends.
#include "platform/gui/gui.h"
#include "player/mix/new_mix.h"
#include "player/on_air/broadcast_restart.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/settings/settings_window.h"
#include "player/windows/main_window_controls.h"

namespace {

// Posted to the main window when the attempt for a new mix has ended.
constexpr int kEventBroadcastOutcome = gui::kEventFirstCustom + 0x203;

// OnBroadcastOutcome: the boxes of a failed start, and broadcasting off.
void OnBroadcastOutcome() {
  const std::optional<BroadcastOutcome> outcome = TakeBroadcastOutcome();
  if (!outcome || *outcome == BroadcastOutcome::kOnAir) return;
  if (*outcome == BroadcastOutcome::kEncoderFailed) {
    gui::MessageBox("Encoding error", "Encoding failed. Please check if Lame is installed.",
                    gui::kMessageOk | gui::kIconError);
  } else {
    gui::MessageBox("Broadcasting error", "Broadcasting failed. Please check your broadcasting settings.",
                    gui::kMessageOk | gui::kIconError);
  }
  SwitchBroadcastOff(SettingsWindowFile());
}

}  // namespace

void StartBroadcastForNewMix() {
  if (!Player.windows.broadcastOutcomeBound) {
    Player.windows.broadcastOutcomeBound = true;
    (void)gui::BindEvent(kEventBroadcastOutcome, OnBroadcastOutcome);  // bound for the rest of the run
  }
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  StartBroadcastForOutcome(mixer, [] { gui::PostEvent(kEventBroadcastOutcome, kMainWindow); });
}
