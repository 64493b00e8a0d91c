// The broadcast encoder and its server connection: the LAME program of the
// program folder encoding the mixer, cast to the server of the settings.
#pragma once
#include <cstdint>
#include <string>

struct MixSettingsRecord;

// The encoder flags of a broadcast: UTF-8 command, stops with its mixer,
// raw 16-bit PCM without a header.
inline constexpr uint32_t kBroadcastEncodeFlags = 0x80040003;

// StartBroadcastEncoderWith: BASS_Encode_Start on `mixer` with the broadcast
// command line `command`; the encoder handle, 0 when LAME cannot be started.
// Safe on any thread (it reads no player state).
uint32_t StartBroadcastEncoderWith(uint32_t mixer, const std::string& command);

// ConnectBroadcastWith: BASS_Encode_CastInit of `encoder` with the
// broadcasting fields of `settings` (texts as UTF-8, the bitrate read as an
// integer); TRUE or FALSE. Waits at most the engine's connect time-out, less
// when the encoder is stopped meanwhile. Safe on any thread given a copy the
// GUI thread does not change.
int32_t ConnectBroadcastWith(uint32_t encoder, const MixSettingsRecord& settings);

// The broadcast worker (new mix, quiet restarts) is in player/on_air/broadcast_restart.h.
// SwitchBroadcastOff is declared in player/settings/mix_settings.h.
