// The song end and the hand-over of the decks.
#include "player/mix/song_end.h"

#include <cassert>
#include <utility>

#include "common/audio_library.h"
#include "player/mix/position_syncs.h"
#include "player/mix/stream_rate.h"
#include "player/mix/transition_callbacks.h"
#include "player/mix/transition_effects.h"
#include "player/mix/transition_rates.h"
#include "player/mix/transition_state.h"
#include "player/on_air/play_log.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_table.h"

namespace {

// IncomingRow: the row of the song in the next deck: the following row, or
// a later one when songs that cannot play were passed over.
int64_t IncomingRow() { return NextDeckRow > PlaylistPos ? NextDeckRow : PlaylistPos + 1; }

// TakeIncomingRate: the rate at which the next deck's song plays from its
// song end on, kept in CurrentRate. One-BPM rule: a song within 1 BPM of the
// mix plays at its own speed and becomes the mix's BPM; any other plays at
// its row's rate. EngineMutex held.
int64_t TakeIncomingRate(const SongRecord& next) {
  assert(EngineLockHeld());
  if (MixBpm - 1 < next.bpm && next.bpm < MixBpm + 1) {
    MixBpm = next.bpm;
    CurrentRate = kAudioPlaybackRate;
  } else {
    CurrentRate = SaneRate(PlaylistCellInt(IncomingRow(), kColSamplerate));
  }
  return CurrentRate;
}

// SwapToIncoming: the next deck's song becomes the current song on its row;
// the next deck holds nothing until a following song is loaded into it.
// EngineMutex held.
void SwapToIncoming() {
  assert(EngineLockHeld());
  std::swap(CurrentDeck, NextDeck);
  PlaylistPos = IncomingRow();
  if (PlaylistPos == kReservedPlaylistRow && (MixSettings.MixSequence.empty() || !IdList.empty())) {
    RegenerateFlag = 1;
  }
  IncomingDeckRecord().path.clear();
}

// SongFollows: a song can follow the one on `row`: it is not the last row of
// a finite playlist (the reserved row hands over to the regenerated list).
// EngineMutex held.
bool SongFollows(int64_t row) { return !(row < kReservedPlaylistRow && row == PlaylistRowCount - 1); }

}  // namespace

void OnSongEndSync(HSYNC, DWORD, DWORD, void* user) {
  auto lock = LockEngine();
  {
    const SongRecord& current = CurrentDeckRecord();
    if (!current.breakloopstart.empty() && !current.breakloopend.empty() &&
        BreakLoopCount < current.breaklooprepeat) {
      return;  // a later pass of the break loop brings the song back here
    }
  }
  BusyFlag = 1;
  bool playOn = false;
  {
    const SongRecord& current = CurrentDeckRecord();
    SongRecord& next = IncomingDeckRecord();
    // A long break (a loop of many repeats) can carry the incoming song past
    // its own song end, or to its end: the outgoing one then plays on until
    // the song after it comes in. Told by where the mix has taken the
    // stream, not by what the device has played of it yet.
    playOn = SongFollows(IncomingRow()) && StreamPassed(next.channel, SongEndTime(next));
    if (current.breakbeats != 0 && next.introbeats != 0) {
      // A callback can tell no one: refused only without a stream (not
      // heard anyway) or for a filter that was never added.
      (void)BASS_ChannelSetAttribute(next.channel, BASS_ATTRIB_VOL, kIncomingFullVolume);
      if (MixSettings.BeatFilter != 0 && !(current.breakcontinue > 0)) {
        (void)BASS_ChannelRemoveFX(next.channel, static_cast<HFX>(SyncUserNumber(user)));
      }
    }
    SetPlaybackRate(next.channel, TakeIncomingRate(next));
    if (playOn) {
      PlayedOnStream = current.channel;
    } else {
      (void)BASS_Mixer_ChannelRemove(current.channel);  // refused only when already out
    }
  }
  (void)BASS_ChannelSetPosition(MixerHandle, 0, BASS_POS_BYTE);  // a mixer always rewinds
  SwapToIncoming();
  // Here, not with the rest of its callbacks: a skip that begins at the intro
  // end lies only the song end's lead ahead, inside the very block being
  // mixed, and the last song has no following song to arm the rest for.
  ArmSongSkip();
  MixingFlag = 0;
  // Loading the following song, and arming its transition, is the deck
  // preparation's work: no query or file is touched on this thread.
  PrepareFollowingSong(playOn);
}

void PrepareFollowingSong(bool currentPlayedOut) {
  if (!SongFollows(PlaylistPos)) {
    NewSongFlag = 1;
    BusyFlag = 0;
    return;
  }
  const SongEndHost& host = Player.songEndHost;
  assert(host.postPreparation != nullptr);
  host.postPreparation(currentPlayedOut);
}

void StartFollowingSongAtOnce() {
  uint32_t stream = 0, mixer = 0, leaving = 0, playedOn = 0;
  int64_t rate = 0;
  double start = 0;
  int deck = 0;
  {
    auto lock = LockEngine();
    const SongRecord& next = IncomingDeckRecord();
    leaving = CurrentDeckRecord().channel;
    playedOn = std::exchange(PlayedOnStream, 0);
    rate = TakeIncomingRate(next);
    stream = next.channel;
    start = next.introend;
    mixer = MixerHandle;
    SwapToIncoming();
    deck = CurrentDeck;
  }
  // Before the mixer takes the song: its skip may begin at its intro end.
  ArmSongSkip();
  // As after a playlist jump: no song is there to mix its intro over, so the
  // song comes in at its intro end, with its rate, position and gain control
  // set before the mixer takes it.
  SetPlaybackRate(stream, rate);
  // Refused only for a song whose file did not open (stream 0), which the
  // deck record already shows.
  (void)BASS_ChannelSetPosition(stream, SongBytes(stream, start), BASS_POS_BYTE);
  ApplyDampEffect(stream);
  (void)BASS_Mixer_StreamAddChannel(mixer, stream, kPluggedSourceFlags);
  // Not plugged any more when it has played to its end: nothing to take out.
  (void)BASS_Mixer_ChannelRemove(leaving);
  if (playedOn != 0) (void)BASS_Mixer_ChannelRemove(playedOn);
  LogPlayedSong(deck, 0);
}
