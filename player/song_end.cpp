// The song end and the hand-over of the decks.
#include "player/song_end.h"

#include <utility>

#include "common/audio_library.h"
#include "player/deck_preparation.h"
#include "player/mix_settings.h"
#include "player/player_state.h"
#include "player/stream_rate.h"
#include "player/transition_effects.h"
#include "player/transition_hooks.h"
#include "player/transition_rates.h"
#include "player/transition_state.h"

namespace {

// IncomingRow: the row of the song in the next deck: the following row, or
// a later one when songs that cannot play were passed over.
int64_t IncomingRow() { return NextDeckRow > PlaylistPos ? NextDeckRow : PlaylistPos + 1; }

}  // namespace

void OnSongEndSync(HSYNC, DWORD, DWORD, void* user) {
  auto lock = LockEngine();
  {
    const SongRecord& current = Decks[static_cast<size_t>(CurrentDeck)];
    if (!current.breakloopstart.empty() && !current.breakloopend.empty() &&
        BreakLoopCount < current.breaklooprepeat) {
      return;  // a later pass of the break loop brings the song back here
    }
  }
  BusyFlag = 1;
  {
    const SongRecord& current = Decks[static_cast<size_t>(CurrentDeck)];
    SongRecord& next = Decks[static_cast<size_t>(NextDeck)];
    if (current.breakbeats != 0 && next.introbeats != 0) {
      BASS_ChannelSetAttribute(next.channel, BASS_ATTRIB_VOL, kIncomingFullVolume);
      if (MixSettings.BeatFilter != 0 && !(current.breakcontinue > 0)) {
        BASS_ChannelRemoveFX(next.channel, static_cast<HFX>(SyncUserNumber(user)));
      }
    }
    // One-BPM rule: a song within 1 BPM of the mix plays at its own speed
    // and becomes the mix's BPM.
    if (MixBpm - 1 < next.bpm && next.bpm < MixBpm + 1) {
      MixBpm = next.bpm;
      CurrentRate = kOwnPlaybackRate;
    } else {
      CurrentRate = SaneRate(PlaylistCellInt(IncomingRow(), kColSamplerate));
    }
    SetPlaybackRate(next.channel, CurrentRate);
    BASS_Mixer_ChannelRemove(current.channel);
  }
  BASS_ChannelSetPosition(MixerHandle, 0, BASS_POS_BYTE);
  std::swap(CurrentDeck, NextDeck);
  PlaylistPos = IncomingRow();
  if (PlaylistPos == kReservedPlaylistRow && (MixSettings.MixSequence.empty() || !IdList.empty())) {
    RegenerateFlag = 1;
  }
  // The next deck holds nothing until a following song is loaded into it.
  Decks[static_cast<size_t>(NextDeck)].path.clear();
  MixingFlag = 0;
  // Loading the following song, and arming its transition, is the deck
  // preparation's work: no query or file is touched on this thread. After
  // the last row nothing follows.
  if (PlaylistPos < kReservedPlaylistRow && PlaylistPos == PlaylistRowCount - 1) {
    NewSongFlag = 1;
    BusyFlag = 0;
    return;
  }
  PostDeckPreparation();
}
