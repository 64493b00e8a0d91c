/*
 * Starts the broadcast encoder on a mixer and connects it to the cast server named in a copy of
 * the settings.
 */
#include "player/on_air/broadcast.h"

#include <string>

#include "common/audio_library.h"
#include "common/number_text.h"
#include "player/settings/mix_settings.h"

uint32_t StartBroadcastEncoderWith(uint32_t mixer, const std::string& command) {
  return BASS_Encode_Start(mixer, command.c_str(), kBroadcastEncodeFlags, nullptr, nullptr);
}

int32_t ConnectBroadcastWith(uint32_t encoder, const MixSettingsRecord& s) {
  const auto bitrate = static_cast<uint32_t>(ParseInteger(s.RadioBitrate));
  // The stream is announced as MP3 with no extra headers. RadioLogin fills the password argument,
  // and any nonzero RadioPublic is passed as 1.
  return BASS_Encode_CastInit(encoder, s.RadioServer.c_str(), s.RadioLogin.c_str(), "audio/mpeg", s.RadioName.c_str(),
                              s.RadioWebpage.c_str(), s.RadioGenre.c_str(), s.RadioDescription.c_str(), "", bitrate,
                              s.RadioPublic != 0 ? 1 : 0);
}
