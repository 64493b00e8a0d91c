// The small position callbacks of a transition.
#include "player/mix/transition_callbacks.h"

#include <string>

#include "common/audio_library.h"
#include "common/time_text.h"
#include "player/mix/position_syncs.h"
#include "player/mix/stream_rate.h"
#include "player/mix/transition_effects.h"
#include "player/mix/transition_rates.h"
#include "player/mix/transition_state.h"
#include "player/program/player_state.h"
#include "player/songs/playlist_table.h"

namespace {

// BusyScope: BusyFlag set for the life of the scope.
struct BusyScope {
  BusyScope() { BusyFlag = 1; }
  ~BusyScope() { BusyFlag = 0; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace

void OnPrerollSync(HSYNC, DWORD, DWORD, void*) {
  auto lock = LockEngine();
  BusyScope busy;
  MixingFlag = 1;
  const SongRecord& next = IncomingDeckRecord();
  const double startTime = next.introstart - next.introprefix;
  const int64_t rate = SaneRate(PlaylistCellInt(PlaylistPos, kColSamplerate));
  SetPlaybackRate(next.channel, rate);
  // A callback can tell no one: a refused volume or position (a song whose
  // file did not open) leaves the incoming song as it was.
  if (next.introfade != 0) (void)BASS_ChannelSetAttribute(next.channel, BASS_ATTRIB_VOL, kIntroFadeStart);
  (void)BASS_ChannelSetPosition(next.channel, SongBytes(next.channel, startTime), BASS_POS_BYTE);
  if (BASS_Mixer_StreamAddChannel(MixerHandle, next.channel, kPluggedSourceFlags)) PrerolledStream = next.channel;
}

void OnBreakMuteSync(HSYNC, DWORD, DWORD, void*) {
  auto lock = LockEngine();
  BusyScope busy;
  // Refused only without a stream; the song then is not heard anyway.
  (void)BASS_ChannelSetAttribute(CurrentDeckRecord().channel, BASS_ATTRIB_VOL, kBreakMuteVolume);
}

void OnBreakFadeSync(HSYNC, DWORD, DWORD, void* user) {
  auto lock = LockEngine();
  BusyScope busy;
  const uint64_t seconds = SyncUserNumber(user);
  // Refused only without a stream; the song then is not heard anyway.
  (void)BASS_ChannelSlideAttribute(CurrentDeckRecord().channel, BASS_ATTRIB_VOL, kBreakFadeEnd,
                                   static_cast<DWORD>(seconds * 1000));
}

void OnBeatFilterEndSync(HSYNC, DWORD, DWORD, void* user) {
  auto lock = LockEngine();
  BusyScope busy;
  // Refused only for a filter that was never added: nothing to remove.
  (void)BASS_ChannelRemoveFX(IncomingDeckRecord().channel, static_cast<HFX>(SyncUserNumber(user)));
}

void OnJingleStartSync(HSYNC, DWORD, DWORD, void*) {
  auto lock = LockEngine();
  BusyScope busy;
  if (JingleStream == 0 || PluggedJingle == JingleStream) return;
  ApplyDampEffect(JingleStream);
  if (BASS_Mixer_StreamAddChannel(MixerHandle, JingleStream, kPluggedSourceFlags)) PluggedJingle = JingleStream;
}

void OnIntroLoopSync(HSYNC, DWORD, DWORD, void* user) {
  auto lock = LockEngine();
  BusyScope busy;
  const SongRecord& next = IncomingDeckRecord();
  if (IntroLoopCount < next.introlooprepeat) {
    (void)BASS_ChannelSetPosition(next.channel, SyncUserNumber(user), BASS_POS_BYTE);  // refused: no loop, played on
    ++IntroLoopCount;
  }
}

void OnBreakLoopSync(HSYNC, DWORD, DWORD, void* user) {
  auto lock = LockEngine();
  const SongRecord& current = CurrentDeckRecord();
  if (BreakLoopCount < current.breaklooprepeat) {
    (void)BASS_ChannelSetPosition(current.channel, SyncUserNumber(user), BASS_POS_BYTE);  // refused: no loop, played on
    ++BreakLoopCount;
  }
}

void OnSongSkipSync(HSYNC, DWORD, DWORD, void* user) {
  auto lock = LockEngine();
  BusyScope busy;
  // Refused: the skipped part plays, and the mix goes on.
  (void)BASS_ChannelSetPosition(CurrentDeckRecord().channel, SyncUserNumber(user), BASS_POS_BYTE);
}

void ArmSongSkip() {
  uint32_t stream = 0;
  std::string begin, end;
  {
    auto lock = LockEngine();
    const SongRecord& current = CurrentDeckRecord();
    if (current.path.empty() || current.channel == SkipArmedStream) return;
    if (PlaylistCellInt(PlaylistPos, kColShorten) <= 0) return;
    stream = current.channel;
    begin = current.skipstart;
    end = current.skipend;
    SkipArmedStream = stream;
  }
  const QWORD skipEnd = SongBytes(stream, ParseTime(end));
  const HSYNC sync = BASS_ChannelSetSync(stream, kPositionSyncType, SongBytes(stream, ParseTime(begin)), OnSongSkipSync,
                                         SyncUserValue(skipEnd));
  auto lock = LockEngine();
  SyncSlots[kSlotSkip] = sync;
}
