// How the add-on libraries reach the engine that lives in the core library:
// the core exports one function returning this table, and each add-on's
// exported functions forward through it, so all five share one engine state.
#pragma once

#include "platform/audio/engine_calls.h"

namespace audio_engine {

struct AddOnTable {
  decltype(&MixerStreamCreate) mixer_stream_create;
  decltype(&MixerStreamAddChannel) mixer_stream_add_channel;
  decltype(&MixerStreamAddChannelEx) mixer_stream_add_channel_ex;
  decltype(&MixerChannelGetPosition) mixer_channel_get_position;
  decltype(&MixerChannelRemove) mixer_channel_remove;
  decltype(&MixerChannelRemoveSync) mixer_channel_remove_sync;
  decltype(&MixerChannelSetPosition) mixer_channel_set_position;
  decltype(&MixerChannelSetSync) mixer_channel_set_sync;
  decltype(&FxBpmDecodeGet) fx_bpm_decode_get;
  decltype(&ErrorGetCode) error_get_code;
  decltype(&EncodeStart) encode_start;
  decltype(&EncodeStop) encode_stop;
  decltype(&EncodeIsActive) encode_is_active;
  decltype(&EncodeCastInit) encode_cast_init;
  decltype(&EncodeCastSetTitle) encode_cast_set_title;
  void (*set_error)(int code);
  decltype(&TagsSetUtf8) tags_set_utf8;
  decltype(&TagsRead) tags_read;
  decltype(&TagsReadEx) tags_read_ex;
  decltype(&TagsGetLastErrorDesc) tags_get_last_error_desc;
};

}  // namespace audio_engine

#define ORVELLO_AUDIO_EXPORT extern "C" __attribute__((visibility("default")))

// OrvelloAudio_AddOns: exported by the core library only.
ORVELLO_AUDIO_EXPORT const audio_engine::AddOnTable* OrvelloAudio_AddOns();
