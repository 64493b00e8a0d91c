#include "player/mix/playlist_regeneration.h"

#include "common/audio_library.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/transition_callbacks.h"
#include "player/mix/transition_engine.h"
#include "player/program/player_state.h"
#include "player/songs/next_song.h"
#include "player/songs/playlist_building.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_loading.h"

void RegeneratePlaylist() {
  // The song end that reached the reserved row posted a preparation; it
  // must not read or arm from rows while they are rebuilt.
  WaitForDeckPreparation();
  RegenerateFlag = 0;
  RegeneratedFlag = 1;

  SongRecord playingSong;
  int64_t rate = kAudioPlaybackRate;
  int deck = 0;
  {
    auto lock = LockEngine();
    // Only the reserved row stays, as row 0 of both lists.
    PlaylistRow kept = PlaylistTable.rows.empty() ? PlaylistRow{} : PlaylistTable.rows.back();
    kept[kColNo] = "001";
    ClearPlaylistRows();
    AppendPlaylistRow(std::move(kept));
    PlaylistIds[0] = PlaylistIds[static_cast<size_t>(kReservedPlaylistRow)];
    PlaylistPos = 0;
    PlaylistRowCount = 1;
    SelectPlaylistRow(0);
    deck = CurrentDeck;
    playingSong = DeckRecord(deck);
    rate = CurrentRate;
  }

  BuildPlaylist(rate, 0, 1);

  // Building loaded row 0's song into the current deck with a stream of its
  // own; the song plays on from the stream it had, so that one goes back.
  int64_t firstId = 0;
  {
    auto lock = LockEngine();
    firstId = PlaylistIds[0];
  }
  const bool reloaded = LoadSongRecordById(deck, firstId, 0, 0);
  const uint32_t playing = playingSong.channel;
  uint32_t opened = 0;
  {
    auto lock = LockEngine();
    SongRecord& current = DeckRecord(deck);
    opened = current.channel;
    // A song deleted from the collection (or whose file went) while it
    // plays keeps the record it plays from, and so its transition.
    if (!reloaded) current = playingSong;
    current.channel = playing;
  }
  // Refused only for a stream already gone.
  if (opened != 0 && opened != playing) (void)BASS_StreamFree(opened);

  // The song plays on, and the skip its song end armed stays: the rebuilt
  // playlist may hold no song after it to arm the rest for, and the song
  // may reach its skip while the playlist is built.
  RemoveAllSyncs(SkipSync::kKeep);
  ArmSongSkip();
  SelectNextSong(0);
  bool next = false;
  {
    auto lock = LockEngine();
    next = !IncomingDeckRecord().path.empty();
  }
  if (next) ArmSongSyncs();
}
