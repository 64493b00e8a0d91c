// Start-up and closing of the player.
#include "player/program/player_startup.h"

#include <cassert>
#include <cmath>
#include <string>

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/number_text.h"
#include "common/ui_scaling.h"
#include "platform/gui/application.h"
#include "platform/os/files.h"
#include "platform/os/prefs_file.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/new_mix.h"
#include "player/mix/transition_jingle.h"
#include "player/on_air/broadcast_restart.h"
#include "player/program/command_line.h"
#include "player/program/fatal_box.h"
#include "player/program/player_state.h"
#include "player/program/table_check.h"
#include "player/settings/mix_settings.h"
#include "player/songs/song_check.h"
#include "player/songs/song_database.h"
#include "player/windows/main_window.h"

namespace {

// RoundedBpm: `bpm` to the nearest integer, a half to the even neighbour; 0
// for anything outside the BPMs a song can play at (no song found), so the
// conversion to an integer is always defined.
int64_t RoundedBpm(double bpm) {
  if (!(bpm >= kMinSongBpm && bpm <= kMaxSongBpm)) return 0;
  return static_cast<int64_t>(std::nearbyint(bpm));  // the default rounding mode: a half goes to even
}

}  // namespace

void ClosePlayer() {
  // A preparation waiting for a lock another program holds on a database
  // gives up now, instead of holding the closing for the lock's 20 s.
  ClosingFlag = 1;
  StopDeckPreparation();
  // A restart still connecting works on the mixer freed below.
  StopBroadcastRestarts();
  CloseSongDatabase();
  uint32_t current = 0, next = 0, mixer = 0;
  {
    auto lock = LockEngine();
    current = CurrentDeckRecord().channel;
    next = IncomingDeckRecord().channel;
    mixer = MixerHandle;
  }
  // Closing: a handle that is already gone (or 0) is all the frees can refuse.
  (void)BASS_StreamFree(current);
  (void)BASS_StreamFree(next);
  (void)BASS_StreamFree(mixer);
  DropPreparedJingle();
  (void)BASS_Free();  // refused only when the engine never started
  CloseLibrarySlot1();
  CloseLibrarySlot2();
}

void ReadDbBpmBounds() {
  // Only the BPMs a song can play at count: one text value would be the
  // column's MAX and read as 0, and one song at 1e30 or infinity would be
  // the MAX of every window, leaving every BPM window empty.
  const std::string sql = "SELECT MIN(BPM) AS MinBPM, MAX(BPM) AS MaxBPM FROM music WHERE typeof(BPM) IN "
                          "('integer', 'real') AND BPM >= " + FormatNumber(kMinSongBpm) +
                          " AND BPM <= " + FormatNumber(kMaxSongBpm);
  SongRow row = QueryFirstSongRow(sql);
  DbMinBpm = RoundedBpm(row.Number(0));
  DbMaxBpm = RoundedBpm(row.Number(1));
}

void ReadJingleIds(std::string_view path) {
  assert(!OnMixingThread());
  std::vector<int64_t> ids;
  os::SqliteDb db;
  if (db.Open(path, os::DbOpenMode::kQueryOnly)) {
    os::SqliteStatement st;
    if (st.Prepare(db, "SELECT id FROM jingles ORDER BY RANDOM()")) {
      while (st.Step() == os::StepResult::kRow) ids.push_back(st.ColumnInt64(0));
    }
  }
  JingleCount = static_cast<int64_t>(ids.size());
  if (ids.empty()) ids.push_back(0);
  JingleIds = std::move(ids);
}

int PlayerMain(int argc, char** argv) {
  SetPlayerCommandLine(argc, argv);
  const bool withParameters = PlayerParamCount() > 0;
  gui::EnsureApplication();
  const std::string app = AppFolder();

  // 1-3: path defaults, the data folder and an empty settings file (the
  // version is a constant of the suite).
  ResetPathConfig();
  os::CreateFolder(app + "data");
  const std::string settingsPath = app + ToBackslashes("data/settings.txt");
  if (!os::Exists(settingsPath)) {
    os::CreatePreferences(settingsPath);
    os::ClosePreferences();
  }

  // 4-9: UI registries and fonts, the player state, the settings' start-up
  // values and the scale factors.
  ResetScaleFactors();
  LoadScaledFonts();
  ResetPlayerState();
  // Quoted, so that a program folder with blanks stays one word.
  BroadcastCommand = "\"" + app + "lame\" -r -s 44100 -V 0 -";
  MixSettings = withParameters ? MixSettingsWithParameters() : MixSettingsAtStartup();
  SetWindowScale(1, 1, 1, 1);
  SetGadgetScale(1, 1, 1, 0.9f, 1);

  // 10-14: configuration, the music root, settings and the song table.
  ReadOrCreateConfig(app + ToBackslashes("data/config.txt"));
  if (PathConfig.MusicPath.empty() || !os::IsFolder(PathConfig.MusicPath)) EndWithFatalBox(kMusicPathMissingText);
  if (!os::IsFolder(PathConfig.WwwPath)) PathConfig.WwwPath = app + "data" + "\\";
  if (!withParameters) ReadMixSettings(settingsPath);
  const std::string songDatabase = app + ToBackslashes("data/database.sqlite");
  switch (CheckTable(songDatabase, "music")) {
    case TableState::kUsable: break;
    case TableState::kEmpty: EndWithFatalBox(kDatabaseEmptyText);
    case TableState::kUnreadable: EndWithFatalBox(kDatabaseUnreadableText);
  }

  // 15: the jingle ids.
  const std::string jinglesDatabase = app + ToBackslashes("data/jingles.sqlite");
  if (!PathConfig.JinglesPath.empty() && !withParameters && !IsTableEmpty(jinglesDatabase, "jingles")) {
    ReadJingleIds(jinglesDatabase);
  }

  // 16: the song database for the whole run, read-only, and its BPM bounds.
  OpenSongDatabase(songDatabase);
  ReadDbBpmBounds();

  // 17-18: the audio libraries and the audio output.
  const std::string audio = app + "un4seen\\";
  if (LoadBassLibrary(audio + "bass.dll") == 0 || LoadBassMixLibrary(audio + "bassmix.dll") == 0 ||
      LoadBassEncLibrary(audio + "bassenc.dll") == 0 || LoadBassFxLibrary(audio + "bass_fx.dll") == 0) {
    EndWithFatalBox(kSoundSystemText);
  }
  // The loaders have checked the versions; these calls only touch the add-ons.
  (void)BASS_Mixer_GetVersion();
  (void)BASS_FX_GetVersion();
  (void)BASS_Encode_GetVersion();
  if (!BASS_Init(-1, kAudioPlaybackRate, 0, nullptr, nullptr)) EndWithFatalBox(kSoundSystemText);

  // 19-23: the window, the first mix, paused, and the main loop. (The
  // network layer needs no start-up of its own here.)
  CreateMainWindow();
  FirstPassFlag = 1;
  (void)BASS_SetConfig(BASS_CONFIG_UPDATEPERIOD, 5);  // a value in range is always taken
  StartNewMix();
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  // Refused only when the first mix found no song (mixer 0): nothing plays.
  (void)BASS_ChannelPause(mixer);
  RunMainLoop();

  ClosePlayer();
  return 0;
}
