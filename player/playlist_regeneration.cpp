#include "player/playlist_regeneration.h"

#include "common/audio_library.h"
#include "player/next_song.h"
#include "player/player_state.h"
#include "player/playlist_building.h"
#include "player/song_loading.h"
#include "player/transition_hooks.h"

void RegeneratePlaylist() {
  RegenerateFlag = 0;
  RegeneratedFlag = 1;

  uint32_t playing = 0;
  int64_t rate = 44100;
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
    playing = Decks[static_cast<size_t>(deck)].channel;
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
  LoadSongRecordById(deck, firstId, 0, 0);
  uint32_t opened = 0;
  {
    auto lock = LockEngine();
    opened = Decks[static_cast<size_t>(deck)].channel;
    Decks[static_cast<size_t>(deck)].channel = playing;
  }
  if (opened != 0 && opened != playing) BASS_StreamFree(opened);

  RemoveAllSyncs();
  SelectNextSong(0);
  bool next = false;
  {
    auto lock = LockEngine();
    next = !Decks[static_cast<size_t>(NextDeck)].path.empty();
  }
  if (next) ArmSongSyncs();
}
