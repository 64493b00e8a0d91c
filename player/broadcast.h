// The broadcast encoder and its server connection: the LAME program of the
// program folder encoding the mixer, cast to the server of the settings.
#pragma once
#include <cstdint>

// The encoder flags of a broadcast: UTF-8 command, stops with its mixer,
// raw 16-bit PCM without a header.
inline constexpr uint32_t kBroadcastEncodeFlags = 0x80040003;

// StartBroadcastEncoder: BASS_Encode_Start on `mixer` with BroadcastCommand;
// the encoder handle, 0 when LAME cannot be started. GUI thread.
uint32_t StartBroadcastEncoder(uint32_t mixer);

// ConnectBroadcast: BASS_Encode_CastInit of `encoder` with the broadcasting
// fields of MixSettings (texts as UTF-8, the bitrate read as an integer);
// TRUE or FALSE. Waits at most the engine's connect time-out. GUI thread.
int32_t ConnectBroadcast(uint32_t encoder);

// StartBroadcastQuietly: a new encoder on `mixer` and its connection, kept
// in EncoderHandle and CastConnected; a failure shows nothing and leaves the
// setting on, so a later song's status tick tries again. Used where the mix
// goes on without the user asking (a dropped stream, the mixer rebuilt after
// a render). GUI thread.
void StartBroadcastQuietly(uint32_t mixer);

// SwitchBroadcastOff is declared in player/mix_settings.h.
