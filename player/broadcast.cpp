/*
 * Starts a LAME encoder on a mixer and casts it to the server in MixSettings.
 * StartBroadcastQuietly does both on the calling thread and takes the engine lock only to publish
 * the results.
 */
#include "player/broadcast.h"

#include <string>

#include "common/audio_library.h"
#include "common/number_text.h"
#include "player/mix_settings.h"
#include "player/player_state.h"

uint32_t StartBroadcastEncoder(uint32_t mixer) {
  return BASS_Encode_Start(mixer, BroadcastCommand.c_str(), kBroadcastEncodeFlags, nullptr, nullptr);
}

int32_t ConnectBroadcast(uint32_t encoder) {
  const MixSettingsRecord& s = MixSettings;
  const auto bitrate = static_cast<uint32_t>(ParseInteger(s.RadioBitrate));
  return BASS_Encode_CastInit(encoder, s.RadioServer.c_str(), s.RadioLogin.c_str(), "audio/mpeg", s.RadioName.c_str(),
                              s.RadioWebpage.c_str(), s.RadioGenre.c_str(), s.RadioDescription.c_str(), "", bitrate,
                              s.RadioPublic != 0 ? 1 : 0);
}

void StartBroadcastQuietly(uint32_t mixer) {
  const uint32_t encoder = StartBroadcastEncoder(mixer);
  const int32_t connected = encoder != 0 ? ConnectBroadcast(encoder) : 0;
  auto lock = LockEngine();
  EncoderHandle = encoder;
  // Without an encoder no connection was tried, so CastConnected keeps its value.
  if (encoder != 0) CastConnected = connected;
}
