// The transition engine: arming a song's callbacks, the mix point, the beat
// steps and the removal of the stored callbacks.
//
// Lock discipline: the position callbacks hold EngineMutex for their whole run
// and call the audio engine under it. ArmSongSyncs and RemoveAllSyncs are also
// called on the GUI thread, which must never call the engine while it holds
// EngineMutex (a mixing thread inside a callback waits for EngineMutex while
// it holds the mixer's pull); they therefore copy what they need under short
// locks and call the engine outside them. Inside a callback the recursive
// lock simply stays held.
#include "player/mix/transition_engine.h"

#include <array>
#include <cmath>
#include <string>

#include "common/audio_library.h"
#include "common/time_text.h"
#include "player/mix/song_end.h"
#include "player/mix/stream_rate.h"
#include "player/mix/transition_callbacks.h"
#include "player/mix/transition_effects.h"
#include "player/mix/transition_jingle.h"
#include "player/mix/transition_rates.h"
#include "player/mix/transition_state.h"
#include "player/on_air/play_log.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_table.h"

namespace {

// HasLoop: a loop exists when both its begin and end texts are set.
bool HasLoop(const std::string& begin, const std::string& end) { return !begin.empty() && !end.empty(); }

// ArmMixerSync: a mix-time position callback on `stream` carrying `user`.
HSYNC ArmMixerSync(uint32_t stream, QWORD position, SYNCPROC* proc, uint64_t user) {
  return BASS_Mixer_ChannelSetSync(stream, kPositionSyncType, position, proc, SyncUserValue(user));
}

// StoreSlot: keeps `handle` in its slot for RemoveAllSyncs.
void StoreSlot(int slot, HSYNC handle) {
  auto lock = LockEngine();
  SyncSlots[static_cast<size_t>(slot)] = handle;
}

}  // namespace

double PrerollTime(const SongRecord& current, double prefix, bool skipArmed) {
  double at = current.breakstart - prefix;
  if (skipArmed && !current.skipstart.empty() && !current.skipend.empty()) {
    const double skipBegin = ParseTime(current.skipstart);
    const double skipEnd = ParseTime(current.skipend);
    // Only a skip that the song jumps on its way to the break begin shortens
    // the played time before it.
    if (skipBegin < skipEnd && skipEnd <= current.breakstart && at < skipEnd) at -= skipEnd - skipBegin;
  }
  return at > 0 ? at : 0;
}

// ArmSongSyncs: arms the skip, the mix point, the first beat step and the
// pre-roll of the current song and gives the next deck's stream its gain
// control. Expects PlaylistPos on the current song's row and both decks'
// streams created. Any thread.
void ArmSongSyncs() {
  SongRecord current, next;
  int64_t skipLength = 0, baseRate = 0;
  {
    auto lock = LockEngine();
    current = CurrentDeckRecord();
    next = IncomingDeckRecord();
    skipLength = PlaylistCellInt(PlaylistPos, kColShorten);
    baseRate = PlaylistCellInt(PlaylistPos, kColSamplerate);
  }
  if (current.path.empty()) return;
  const uint32_t stream = current.channel;
  // Unless the song end or the jump that brought the song in armed it already.
  ArmSongSkip();
  if (next.path.empty()) return;
  const QWORD mixPoint = SongBytes(stream, current.breakstart);
  StoreSlot(kSlotMixPoint, ArmMixerSync(stream, mixPoint, OnMixPointSync, 0));
  StoreSlot(kSlotFirstBeatStep, ArmMixerSync(stream, mixPoint, OnBeatTempoSync, static_cast<uint64_t>(baseRate)));
  {
    auto lock = LockEngine();
    BeatStep = 0;
  }
  if (next.introprefix > 0) {
    const double at = PrerollTime(current, next.introprefix, skipLength > 0);
    StoreSlot(kSlotPreroll, ArmMixerSync(stream, SongBytes(stream, at), OnPrerollSync, 0));
  }
  ApplyDampEffect(next.channel);
}

// RemoveAllSyncs: removes every stored callback from both decks' streams
// (but the skip with kKeep); the slots keep their values. Any thread.
void RemoveAllSyncs(SkipSync skip) {
  std::array<uint64_t, kSyncSlotCount> slots{};
  uint32_t current = 0, next = 0;
  {
    auto lock = LockEngine();
    slots = SyncSlots;
    current = CurrentDeckRecord().channel;
    next = IncomingDeckRecord().channel;
    if (skip == SkipSync::kKeep) {
      slots[kSlotSkip] = 0;
    } else {
      SkipArmedStream = 0;
    }
  }
  for (const uint64_t slot : slots) {
    // Each slot is tried on both streams: refused on the one it is not on.
    (void)BASS_Mixer_ChannelRemoveSync(current, static_cast<HSYNC>(slot));
    (void)BASS_Mixer_ChannelRemoveSync(next, static_cast<HSYNC>(slot));
  }
}

void OnMixPointSync(HSYNC, DWORD, DWORD, void*) {
  auto lock = LockEngine();
  const SongRecord& current = CurrentDeckRecord();
  const SongRecord& next = IncomingDeckRecord();
  const uint32_t currentStream = current.channel;
  const uint32_t nextStream = next.channel;
  // A break loop that begins at the break begin brings the song back here on
  // every pass: its transition is under way, and starting it again would
  // restart the incoming song and the loop's count.
  if (MixedOutStream == currentStream) return;
  MixedOutStream = currentStream;
  BusyFlag = 1;
  MixingFlag = 1;

  const double introLength = next.introend - next.introstart;
  const double breakLength = current.breakend - current.breakstart;
  TransitionEndTime = SongEndTime(current);
  const QWORD endBytes = SongBytes(currentStream, TransitionEndTime);
  const QWORD halfBytes = SongBytes(currentStream, TransitionEndTime - breakLength / 2);
  const QWORD introBytes = SongBytes(nextStream, next.introstart);

  if (JinglesOnFlag != 0 && JingleStream > 0) {
    // A jingle of the previous transition that still plays is cut here; one
    // whose start was never reached was never plugged and is freed instead.
    (void)BASS_Mixer_ChannelRemove(JingleStream);  // refused when never plugged
    (void)BASS_StreamFree(JingleStream);  // refused when its mixer freed it
  }

  if (BeatStep == 0) {
    CurrentRate = SaneRate(PlaylistCellInt(PlaylistPos, kColSamplerate));
    SetPlaybackRate(nextStream, CurrentRate);
  }
  // A callback can tell no one: the volumes and positions below are refused
  // only for a song whose file did not open (stream 0), not heard anyway.
  (void)BASS_ChannelSetPosition(nextStream, introBytes, BASS_POS_BYTE);

  uint32_t beatFilter = 0;
  if (current.breakbeats != 0 && next.introbeats != 0) {
    (void)BASS_ChannelSetAttribute(currentStream, BASS_ATTRIB_VOL, kOverlapVolume);
    (void)BASS_ChannelSetAttribute(nextStream, BASS_ATTRIB_VOL, kOverlapVolume);
    if (MixSettings.BeatFilter != 0) {
      beatFilter = AddBeatFilter(nextStream);
      if (current.breakcontinue > 0) {
        SyncSlots[kSlotBeatFilterEnd] = ArmMixerSync(currentStream, halfBytes, OnBeatFilterEndSync, beatFilter);
      }
    }
  }
  if (current.breakmute > 0) {
    SyncSlots[kSlotBreakMute] =
        ArmMixerSync(currentStream, SongBytes(currentStream, current.breakend - current.breakmute), OnBreakMuteSync, 0);
  }
  if (current.breakfade != 0) {
    const double seconds = std::nearbyint(breakLength / 2);
    ArmMixerSync(currentStream, halfBytes, OnBreakFadeSync, seconds > 0 ? static_cast<uint64_t>(seconds) : 0);
  }
  if (next.introfade != 0) {
    (void)BASS_ChannelSetAttribute(nextStream, BASS_ATTRIB_VOL, kIntroFadeStart);
    const double ms = std::nearbyint(introLength / 2 * 1000);
    (void)BASS_ChannelSlideAttribute(nextStream, BASS_ATTRIB_VOL, kIntroFadeEnd, ms > 0 ? static_cast<DWORD>(ms) : 0);
  }
  // The jingle of the playing row, taken from the row itself: the status tick
  // publishes it too, but may not have run since this song came in (and
  // never runs during a render), and the jingle was prepared for the row.
  CurrentJingleId = PlaylistCell(PlaylistPos, kColJingle);
  if (JinglesOnFlag != 0 && NamesJingle(CurrentJingleId)) PlaceJingle(CurrentJingleId);

  SyncSlots[kSlotSongEnd] = ArmMixerSync(currentStream, endBytes, OnSongEndSync, beatFilter);

  // Plugged here unless the pre-roll has plugged this very stream: a jump or
  // a skip may have carried the current song past its pre-roll position.
  if (next.introprefix <= 0 || PrerolledStream != nextStream) {
    // Refused only for a song whose file did not open (stream 0): the song
    // end then hands over to a deck that plays nothing, as before.
    (void)BASS_Mixer_StreamAddChannel(MixerHandle, nextStream, kPluggedSourceFlags);
  }

  if (HasLoop(next.introloopstart, next.introloopend)) {
    IntroLoopCount = 0;
    ArmMixerSync(nextStream, SongBytes(nextStream, ParseTime(next.introloopend)), OnIntroLoopSync,
                 SongBytes(nextStream, ParseTime(next.introloopstart)));
  }
  if (HasLoop(current.breakloopstart, current.breakloopend)) {
    BreakLoopCount = 0;
    ArmMixerSync(currentStream, SongBytes(currentStream, ParseTime(current.breakloopend)), OnBreakLoopSync,
                 SongBytes(currentStream, ParseTime(current.breakloopstart)));
  }
  LogPlayedSong(NextDeck, 0);
  BusyFlag = 0;
}

void OnBeatTempoSync(HSYNC, DWORD, DWORD, void* user) {
  auto lock = LockEngine();
  BusyFlag = 1;
  const int64_t baseRate = static_cast<int64_t>(SyncUserNumber(user));
  const int64_t k = BeatStep;
  const SongRecord& current = CurrentDeckRecord();
  const SongRecord& next = IncomingDeckRecord();
  const double currentInterval = GridField(current.breakbeatgrid, k + 2) - GridField(current.breakbeatgrid, k + 1);
  const double nextInterval = GridField(next.introbeatgrid, k + 2) - GridField(next.introbeatgrid, k + 1);
  // Two equal (or reversed) beat times give no usable rate: the rate stays.
  const int64_t rate = BeatStepRate(currentInterval, nextInterval, baseRate);
  if (rate > 0) SetPlaybackRate(next.channel, rate);
  if (k < 30) {
    const double interval = currentInterval > 0 ? currentInterval : EvenBreakInterval(current);
    const double at = current.breakstart + interval * static_cast<double>(k + 1);
    SyncSlots[kSlotBeatStep] =
        ArmMixerSync(current.channel, SongBytes(current.channel, at), OnBeatTempoSync, static_cast<uint64_t>(baseRate));
    BeatStep = k + 1;
  }
  BusyFlag = 0;
}
