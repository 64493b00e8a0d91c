// A song's time as a byte position, and the kind of a mixer.
#include "player/mix/position_syncs.h"

#include "common/audio_library.h"

QWORD SongBytes(uint32_t stream, double seconds) {
  if (!(seconds > 0)) seconds = 0;
  return BASS_ChannelSeconds2Bytes(stream, seconds);
}

bool IsDecodingMixer(uint32_t mixer) {
  BASS_CHANNELINFO info{};
  return BASS_ChannelGetInfo(mixer, &info) && (info.flags & BASS_STREAM_DECODE) != 0;
}
