// A song's time as a byte position, how far the mix has taken a stream, and
// the kind of a mixer.
#include "player/mix/position_syncs.h"

#include "common/audio_library.h"

QWORD SongBytes(uint32_t stream, double seconds) {
  if (!(seconds > 0)) seconds = 0;
  return BASS_ChannelSeconds2Bytes(stream, seconds);
}

bool StreamPassed(uint32_t stream, double seconds) {
  const QWORD at = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
  if (at == static_cast<QWORD>(-1)) return true;
  const QWORD length = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
  return at >= SongBytes(stream, seconds) || (length != static_cast<QWORD>(-1) && at >= length);
}

bool IsDecodingMixer(uint32_t mixer) {
  BASS_CHANNELINFO info{};
  return BASS_ChannelGetInfo(mixer, &info) && (info.flags & BASS_STREAM_DECODE) != 0;
}
