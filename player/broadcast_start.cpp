// The broadcast start of a new mix.
#include "platform/gui/dialogs.h"
#include "player/broadcast.h"
#include "player/mix_settings.h"
#include "player/new_mix.h"
#include "player/player_state.h"

// Reads MixerHandle under the engine lock, then starts and connects without it, publishing each
// result under the lock. Either failure shows a box and switches broadcasting off.
void StartBroadcastForNewMix() {
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  const uint32_t encoder = StartBroadcastEncoder(mixer);
  {
    auto lock = LockEngine();
    // Published even when 0, before the connect.
    EncoderHandle = encoder;
  }
  if (encoder == 0) {
    gui::MessageBox("Encoding error", "Encoding failed. Please check if Lame is installed.",
                    gui::kMessageOk | gui::kIconError);
    SwitchBroadcastOff();
    return;
  }
  const int32_t connected = ConnectBroadcast(encoder);
  {
    auto lock = LockEngine();
    CastConnected = connected;
  }
  if (!connected) {
    gui::MessageBox("Broadcasting error", "Broadcasting failed. Please check your broadcasting settings.",
                    gui::kMessageOk | gui::kIconError);
    SwitchBroadcastOff();
  }
}
