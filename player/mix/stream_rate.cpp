// Playback rates scaled to a stream's own sample rate.
#include "player/mix/stream_rate.h"

#include "common/audio_library.h"

double OwnRateScale(uint32_t stream) {
  BASS_CHANNELINFO info{};
  if (stream == 0 || !BASS_ChannelGetInfo(stream, &info) || info.freq == 0) return 1.0;
  return static_cast<double>(info.freq) / kAudioPlaybackRate;
}

void SetPlaybackRate(uint32_t stream, int64_t rate) {
  // Refused only for a song whose file did not open (stream 0): nothing plays.
  (void)BASS_ChannelSetAttribute(stream, BASS_ATTRIB_FREQ,
                                 static_cast<float>(static_cast<double>(rate) * OwnRateScale(stream)));
}
