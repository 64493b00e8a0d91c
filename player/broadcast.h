// The broadcast encoder and its server connection: the LAME program of the
// program folder encoding the mixer, cast to the server of the settings.
#pragma once
#include <cstdint>
#include <string>

struct MixSettingsRecord;

// The encoder flags of a broadcast: UTF-8 command, stops with its mixer,
// raw 16-bit PCM without a header.
inline constexpr uint32_t kBroadcastEncodeFlags = 0x80040003;

// StartBroadcastEncoder: BASS_Encode_Start on `mixer` with BroadcastCommand;
// the encoder handle, 0 when LAME cannot be started. GUI thread.
uint32_t StartBroadcastEncoder(uint32_t mixer);

// StartBroadcastEncoderWith: the same with the given command line; safe on
// any thread (it reads no player state).
uint32_t StartBroadcastEncoderWith(uint32_t mixer, const std::string& command);

// ConnectBroadcast: BASS_Encode_CastInit of `encoder` with the broadcasting
// fields of MixSettings (texts as UTF-8, the bitrate read as an integer);
// TRUE or FALSE. Waits at most the engine's connect time-out. GUI thread.
int32_t ConnectBroadcast(uint32_t encoder);

// ConnectBroadcastWith: the same with the broadcasting fields of `settings`;
// safe on any thread given a copy the GUI thread does not change.
int32_t ConnectBroadcastWith(uint32_t encoder, const MixSettingsRecord& settings);

// StartBroadcastQuietly is declared in player/broadcast_restart.h.
// SwitchBroadcastOff is declared in player/mix_settings.h.
