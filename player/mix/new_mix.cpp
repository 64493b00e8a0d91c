// Starting a new mix.
#include "player/mix/new_mix.h"

#include <set>
#include <string>
#include <utility>

#include "common/audio_library.h"
#include "common/number_text.h"
#include "platform/os/clock.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/transition_effects.h"
#include "player/mix/transition_engine.h"
#include "player/mix/transition_jingle.h"
#include "player/on_air/broadcast_restart.h"
#include "player/on_air/play_log.h"
#include "player/program/command_line.h"
#include "player/program/fatal_box.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/mix_filters.h"
#include "player/songs/next_song.h"
#include "player/songs/playlist_building.h"
#include "player/songs/playlist_table.h"
#include "player/songs/skipped_songs.h"
#include "player/songs/song_candidates.h"
#include "player/songs/song_loading.h"

namespace {

// Flags of the mixer: unicode texts, end when no source is left.
constexpr DWORD kMixerFlags = BASS_UNICODE | BASS_MIXER_END;
// Flags of a deck plugged into the mixer: no fade-in, freed when unplugged.
constexpr DWORD kSourceFlags = BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE;

// FirstSongClause: the BPM range of the first song, "" without FirstSongBpm.
std::string FirstSongClause() {
  const int32_t bpm = MixSettings.FirstSongBpm;
  if (bpm < 1) return {};
  return " BPM > " + std::to_string(bpm) + ".00 AND BPM < " + std::to_string(static_cast<int64_t>(bpm) + 1) + ".00";
}

// The filter text, without its leading " AND" when no first-song clause
// precedes it.
std::string FirstSongFilterText(const std::string& firstClause) {
  std::string filter = MixFilterText();
  if (firstClause.empty()) filter = filter.size() > 4 ? filter.substr(4) : std::string();
  return filter;
}

// ClearPlaylist: no rows in either list, PlaylistRowCount 0.
void ClearPlaylist() {
  ClearPlaylistRows();
  auto lock = LockEngine();
  PlaylistRowCount = 0;
}

// CurrentDeckIndex / TakeMixBpmFromCurrentDeck / RowCount: short reads and
// writes of the engine state under its lock.
int CurrentDeckIndex() {
  auto lock = LockEngine();
  return CurrentDeck;
}

void TakeMixBpmFromCurrentDeck() {
  auto lock = LockEngine();
  MixBpm = CurrentDeckRecord().bpm;
}

int64_t RowCount() {
  auto lock = LockEngine();
  return PlaylistRowCount;
}

// FirstSongOpened: row 0's song is in the current deck with its stream open
// (the playlist building loads it with its stream; one that cannot play is
// passed over there and leaves no stream).
bool FirstSongOpened() {
  auto lock = LockEngine();
  const SongRecord& current = CurrentDeckRecord();
  return !current.path.empty() && current.channel != 0;
}

int64_t FirstRowId() {
  auto lock = LockEngine();
  return PlaylistIds[0];
}

// The first comma field of a list read as a decimal integer.
int64_t FirstListId(const std::string& list) {
  return ParseInteger(std::string_view(list).substr(0, list.find(',')));
}

}  // namespace

std::string FirstSongQuery() {
  const std::string first = FirstSongClause();
  const std::string filter = FirstSongFilterText(first);
  const std::string where = first.empty() && filter.empty() ? "" : " WHERE ";
  return "SELECT * FROM music" + where + first + filter + " ORDER BY RANDOM() LIMIT 1";
}

std::string FirstSongQueryWithoutFilters() {
  const std::string first = FirstSongClause();
  const std::string where = first.empty() ? "" : " WHERE ";
  return "SELECT * FROM music" + where + first + " ORDER BY RANDOM() LIMIT 1";
}

void StartNewMix() {
  const bool withParameters = PlayerParamCount() > 0;
  RenderFileName.clear();
  // A flag left from the old mix would rebuild the new playlist from its
  // reserved row while row 0 plays.
  RegenerateFlag = 0;
  RegeneratedFlag = 0;
  SuppressJumpLogFlag = 1;
  {
    auto lock = LockEngine();
    IdList.clear();
    IdListIndex = 2;
    CurrentRate = kAudioPlaybackRate;
    PlaylistPos = 0;
  }
  JinglesOnFlag = (MixSettings.JingleInterval >= 1 && JingleCount >= 1) ? 1 : 0;
  ClearPlaylist();
  StartSongCandidates();
  ForgetUnplayableSongs();

  // Stop the previous mix and take every source out of it before any shared
  // state of the engine is rebuilt, so no callback of the old mix runs on.
  // The mixer stops first: once it stands, no callback can swap the decks
  // under the handles read below.
  uint32_t oldMixer = 0, jingle = 0;
  {
    auto lock = LockEngine();
    oldMixer = MixerHandle;
  }
  if (oldMixer != 0) RetireMixer(oldMixer);
  // A quiet restart still under way belongs to the old mixer: it publishes
  // nothing and stops what it made.
  AbandonBroadcastRestart();
  // The old mix's broadcast ends with it, also when the settings just read
  // switched broadcasting off: its connection closes and its program and
  // threads end now.
  uint32_t encoder = 0;
  {
    auto lock = LockEngine();
    encoder = std::exchange(EncoderHandle, 0);
    CastConnected = 0;
  }
  if (encoder != 0) (void)BASS_Encode_Stop(encoder);  // refused only when already gone
  // Also waits for a preparation posted by the old mix's last song end.
  TakeDecksOutOfTheMix();
  {
    auto lock = LockEngine();
    jingle = JingleStream;
  }
  // Refused only for a jingle in no mixer (already out) or a mixer freed.
  if (jingle != 0) (void)BASS_Mixer_ChannelRemove(jingle);
  if (oldMixer != 0) (void)BASS_ChannelSetPosition(oldMixer, 0, BASS_POS_BYTE);
  DropPreparedJingle();  // prepared for a song of the old mix

  const bool idListMode = !MixSettings.MixSequence.empty() || HasSongUnderTest();
  if (idListMode) {
    std::string list = (!MixSettings.MixSequence.empty() && PlayerParam(0).empty()) ? MixSettings.MixSequence
                                                                                      : BuildTestList();
    while (true) {
      {
        auto lock = LockEngine();
        IdList = list;
        IdListIndex = 2;
      }
      const SongLoad first = LoadSongById(CurrentDeckIndex(), FirstListId(list), 1, 1);
      if (first.outcome == LoadOutcome::kNoSong) EndWithFatalBox(kIdNotFoundText);
      if (first.outcome == LoadOutcome::kLoaded) {
        BuildPlaylist(kAudioPlaybackRate, 1, 1);
        if (FirstSongOpened()) break;
      }
      // The first song cannot play: the list goes on without it.
      const size_t comma = list.find(',');
      if (comma == std::string::npos) EndWithFatalBox(kIdNotFoundText);
      list.erase(0, comma + 1);
      ClearPlaylist();
    }
    TakeMixBpmFromCurrentDeck();
    {
      auto lock = LockEngine();
      IdListIndex = 2;
    }
    SelectNextSong(0);
  } else if (MixSettings.MixExplicit == 0) {
    // A first song that cannot play is drawn again without it (the ones only
    // its opened stream shows unplayable are found when row 0 is loaded).
    std::set<int64_t> skipped;
    while (true) {
      bool loaded = LoadPickSkipping(CurrentDeckIndex(), FirstSongQuery(), skipped);
      if (!loaded) loaded = LoadPickSkipping(CurrentDeckIndex(), FirstSongQueryWithoutFilters(), skipped);
      if (!loaded) break;
      BuildPlaylist(kAudioPlaybackRate, 1, 1);
      if (FirstSongOpened()) {
        TakeMixBpmFromCurrentDeck();
        SelectNextSong(0);
        break;
      }
      if (!skipped.insert(FirstRowId()).second) break;
      ClearPlaylist();
    }
  } else {
    // Strict combine rules: draw again until a playlist of more than one row
    // results or a second has passed.
    const std::string query = FirstSongQuery();
    const int64_t started = os::SteadyMillis();
    std::set<int64_t> skipped;
    while (true) {
      {
        auto lock = LockEngine();
        CurrentRate = kAudioPlaybackRate;
      }
      ClearPlaylist();
      if (LoadPickSkipping(CurrentDeckIndex(), query, skipped)) {
        BuildPlaylist(kAudioPlaybackRate, 1, 0);
        if (FirstSongOpened()) {
          SelectNextSong(0);
        } else {
          skipped.insert(FirstRowId());
          ClearPlaylist();
        }
      }
      if (RowCount() > 1 || os::SteadyMillis() - started > 1000) break;
    }
  }

  std::string currentPath;
  {
    auto lock = LockEngine();
    currentPath = CurrentDeckRecord().path;
  }
  if (currentPath.empty()) return;

  const HSTREAM mixer = BASS_Mixer_StreamCreate(kAudioPlaybackRate, 2, kMixerFlags);
  // The previous mixer is stopped and empty and never used again.
  if (oldMixer != 0 && oldMixer != mixer) (void)BASS_StreamFree(oldMixer);
  ApplyDampEffect(mixer);
  uint32_t stream = 0;
  int deck = 0;
  {
    auto lock = LockEngine();
    MixerHandle = mixer;
    CurrentRate = kAudioPlaybackRate;
    MixBpm = static_cast<double>(static_cast<float>(ParseDecimal(PlaylistCell(0, kColOrigBpm))));
    PlaylistPos = 0;
    deck = CurrentDeck;
    stream = CurrentDeckRecord().channel;
  }
  // Refused only without a mixer or for a song whose file did not open
  // (stream 0), which the deck record already shows.
  (void)BASS_Mixer_StreamAddChannel(mixer, stream, kSourceFlags);
  SelectPlaylistRow(0);
  LogPlayedSong(deck, 1);
  ApplyDampEffect(stream);
  NewSongFlag = 1;
  (void)BASS_ChannelSetPosition(mixer, 0, BASS_POS_BYTE);  // a mixer always rewinds
  ArmSongSyncs();

  if (MixSettings.Broadcast != 0 && !withParameters) StartBroadcastForNewMix();
}
