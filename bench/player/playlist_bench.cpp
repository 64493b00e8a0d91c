// A full 999-row random playlist from a collection of 100,000 songs: the first
// song, 998 selections with their row texts, and the song of row 1 loaded into
// the next deck; and the regeneration of an endless mix, which builds the next
// 998 rows from the reserved row. The audio engine is replaced by entries that
// open nothing, so only the selection, loading and row building are measured.
// Aims, at 100,000 songs with the candidate table: 80 ms for a new playlist,
// 20 ms for a regeneration.
//
// Each is measured twice: picking from the mix's in-memory candidate table (as
// the player does) and by the selection queries alone (the table left out),
// which is what each pick cost before the table.
//
// Two collections: BPMs spread over 70 to 180 like a mixed record box, and
// BPMs packed into 118 to 132 like a house or techno station's archive, where
// every BPM window holds a quarter of the table. ORVELLO_BENCH_BRIEF=1 runs
// the candidate-table cases once each and leaves the query-only ones out.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "collection/music_table.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/number_text.h"
#include "platform/os/native_path.h"
#include "platform/os/random.h"
#include "platform/os/sqlite_db.h"
#include "player/settings/mix_settings.h"
#include "player/mix/new_mix.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/songs/playlist_building.h"
#include "player/songs/playlist_table.h"
#include "player/songs/song_candidates.h"
#include "player/songs/song_loading.h"
#include "player/songs/song_database.h"

namespace {

constexpr int kSongs = 100000;
constexpr int kFiles = 50;  // rows share these files; the loader only checks that they exist

// Audio entries that do nothing: every stream "opens" as handle 1 and lasts
// 600 s (a song whose stream does not open is passed over), nothing plays.
constexpr QWORD kStreamBytes = QWORD{600} * 44100 * 8;
HSTREAM NoStream(BOOL, const void*, QWORD, QWORD, DWORD) { return 1; }
QWORD StreamLength(DWORD, DWORD) { return kStreamBytes; }
double StreamSeconds(DWORD, QWORD pos) { return static_cast<double>(pos / 8) / 44100.0; }
BOOL NoInfo(DWORD, BASS_CHANNELINFO*) { return FALSE; }
BOOL NoCall(DWORD) { return FALSE; }
BOOL NoAdd(HSTREAM, DWORD, DWORD) { return FALSE; }
BOOL NoPosition(DWORD, QWORD, DWORD) { return FALSE; }
BOOL NoAttribute(DWORD, DWORD, float) { return FALSE; }
BOOL NoPlay(DWORD, BOOL) { return FALSE; }
QWORD NoLength(DWORD, DWORD) { return static_cast<QWORD>(-1); }
QWORD NoBytes(DWORD, double) { return static_cast<QWORD>(-1); }
HSTREAM NoMixer(DWORD, DWORD, DWORD) { return 1; }
HSYNC NoSync(DWORD, DWORD, QWORD, SYNCPROC*, void*) { return 0; }
BOOL NoRemoveSync(DWORD, HSYNC) { return FALSE; }
HFX NoFx(DWORD, DWORD, int) { return 0; }
BOOL NoFxParameters(HFX, const void*) { return FALSE; }
BOOL NoSlide(DWORD, DWORD, float, DWORD) { return FALSE; }

void InstallSilentAudio() {
  BASS_StreamCreateFile = &NoStream;
  BASS_StreamFree = &NoCall;
  BASS_ChannelGetLength = &StreamLength;
  BASS_ChannelBytes2Seconds = &StreamSeconds;
  BASS_ChannelGetInfo = &NoInfo;
  BASS_ChannelSeconds2Bytes = &NoBytes;
  BASS_ChannelStop = &NoCall;
  BASS_ChannelSetPosition = &NoPosition;
  BASS_ChannelSetAttribute = &NoAttribute;
  BASS_ChannelPlay = &NoPlay;
  BASS_ChannelPause = &NoCall;
  BASS_Mixer_StreamCreate = &NoMixer;
  BASS_Mixer_StreamAddChannel = &NoAdd;
  BASS_Mixer_ChannelRemove = &NoCall;
  BASS_Mixer_ChannelGetPosition = &NoLength;
  BASS_Encode_Stop = &NoCall;
  BASS_Mixer_ChannelSetSync = &NoSync;
  BASS_ChannelSetSync = &NoSync;
  BASS_Mixer_ChannelRemoveSync = &NoRemoveSync;
  BASS_ChannelSetFX = &NoFx;
  BASS_FXSetParameters = &NoFxParameters;
  BASS_ChannelRemoveFX = &NoRemoveSync;
  BASS_ChannelSlideAttribute = &NoSlide;
}

// A collection with BPMs from `low` to `high` (thousandths), every marker
// set, sound flags spread as dance records have them. Made once per build.
std::string MakeCollection(int low, int high) {
  const std::filesystem::path dir =
      std::filesystem::path(ORVELLO_BENCH_TMP) / ("player-" + std::to_string(low) + "-" + std::to_string(high));
  const std::filesystem::path db = dir / "database.sqlite";
  if (std::filesystem::exists(db)) return dir.string() + "/";
  std::filesystem::create_directories(dir / "music");
  for (int f = 0; f < kFiles; ++f) std::ofstream(dir / "music" / ("f" + std::to_string(f) + ".mp3")).put('\0');
  CreateMusicDatabase(db.string());
  os::SqliteDb conn;
  conn.Open(db.string(), os::DbOpenMode::kReadWrite);
  conn.Exec("BEGIN");
  os::SqliteStatement st;
  st.Prepare(conn,
             "INSERT INTO music (artist, title, bpm, introprefix, introfade, introstart, introend, introbeatlist, "
             "introbass, introvocal, intromelody, introbeats, breakfade, breakstart, breakend, breakbeatlist, "
             "breakbass, breakvocal, breakmelody, breakbeats, genre, filename, sleeve, year, label, catno, country, "
             "breakmute, breakcontinue, introloopstart, introloopend, breakloopstart, breakloopend, introlooprepeat, "
             "breaklooprepeat, skipstart, skipend) VALUES (?1, ?2, ?3, '', 0, '00.10.0000', '00.26.0000', '', ?4, "
             "?5, 0, 1, 0, '03.20.0000', '03.36.0000', '', ?6, ?7, 0, 1, 'House', ?8, '', 2001, 'Label', 'CAT 1', "
             "'Netherlands', '', '', '', '', '', '', 0, 0, '', '')");
  os::SeedRandom(11);
  for (int i = 0; i < kSongs; ++i) {
    st.Reset();
    st.BindText(1, "Artist " + std::to_string(i));
    st.BindText(2, "Title " + std::to_string(i));
    st.BindText(3, FormatNumber(static_cast<double>(os::RandomInt(low * 1000, high * 1000)) / 1000.0));
    st.BindInt64(4, os::RandomInt(0, 1));
    st.BindInt64(5, os::RandomInt(0, 3) == 0 ? 1 : 0);
    st.BindInt64(6, os::RandomInt(0, 1));
    st.BindInt64(7, os::RandomInt(0, 3) == 0 ? 1 : 0);
    st.BindText(8, "f" + std::to_string(i % kFiles) + ".mp3");
    st.Step();
  }
  st.Finish();
  conn.Exec("COMMIT");
  return dir.string() + "/";
}

// How the picks of a measured case are made.
enum class PickPath : int64_t { kCandidateTable = 0, kQueriesOnly = 1 };

// OpenCollection: the player state of a fresh start on the collection of
// `state`'s BPM range, with the startup mix settings (a random mix, 20 songs
// kept apart, rules relaxed when needed).
void OpenCollection(benchmark::State& state) {
  const std::string dir = MakeCollection(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  InstallSilentAudio();
  ResetPathConfig();
  PathConfig.MusicPath = os::SystemPath(dir + "music/");
  OpenSongDatabase(dir + "database.sqlite");
  ResetPlayerState();
  ReadDbBpmBounds();
  MixSettings = MixSettingsAtStartup();
  os::SeedRandom(3);
}

// StartMix: what a new random mix does before its mixer exists: the table (or
// none), a first song from the whole collection and the playlist after it.
void StartMix(PickPath path) {
  if (path == PickPath::kCandidateTable) {
    StartSongCandidates();
  } else {
    ResetSongCandidates();
  }
  ClearPlaylistRows();
  int deck = 0;
  {
    auto lock = LockEngine();
    PlaylistRowCount = 0;
    CurrentRate = 44100;
    deck = CurrentDeck;
  }
  LoadSongRecord(deck, FirstSongQuery(), 1, 1);
  BuildPlaylist(44100, 1, 1);
}

// Regenerate: the playlist starts again from its reserved row, as an endless
// mix does when it reaches it: that song becomes row 0 and 998 rows follow.
void Regenerate() {
  int64_t reserved = 0, rate = 44100;
  int deck = 0;
  {
    auto lock = LockEngine();
    reserved = PlaylistIds[static_cast<size_t>(PlaylistRowCount - 1)];
    rate = CurrentRate;
    deck = CurrentDeck;
  }
  ClearPlaylistRows();
  {
    auto lock = LockEngine();
    PlaylistRowCount = 0;
  }
  LoadSongRecordById(deck, reserved, 1, 1);
  BuildPlaylist(rate, 0, 1);
}

int64_t RowCount() {
  auto lock = LockEngine();
  return PlaylistRowCount;
}

void BM_RandomPlaylist(benchmark::State& state) {
  OpenCollection(state);
  const auto path = static_cast<PickPath>(state.range(2));
  std::atomic<int64_t> queries{0};
  SetSongQueryTrace([&queries](std::string_view) { ++queries; });
  int64_t rows = 0;
  for (auto _ : state) {
    StartMix(path);
    rows = RowCount();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["queries"] = static_cast<double>(queries.load()) / static_cast<double>(state.iterations());
  SetSongQueryTrace({});
  CloseSongDatabase();
}

void BM_Regeneration(benchmark::State& state) {
  OpenCollection(state);
  const auto path = static_cast<PickPath>(state.range(2));
  StartMix(path);
  std::atomic<int64_t> queries{0};
  SetSongQueryTrace([&queries](std::string_view) { ++queries; });
  int64_t rows = 0;
  for (auto _ : state) {
    Regenerate();
    rows = RowCount();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["queries"] = static_cast<double>(queries.load()) / static_cast<double>(state.iterations());
  SetSongQueryTrace({});
  CloseSongDatabase();
}
}  // namespace

int main(int argc, char** argv) {
  const bool brief = std::getenv("ORVELLO_BENCH_BRIEF") != nullptr;
  struct Case {
    const char* name;
    void (*run)(benchmark::State&);
    int low, high;
    PickPath path;
    int iterations;  // outside the brief mode
  };
  const Case cases[] = {
      {"RandomPlaylist/table/bpm70to180", BM_RandomPlaylist, 70, 180, PickPath::kCandidateTable, 5},
      {"RandomPlaylist/queries/bpm70to180", BM_RandomPlaylist, 70, 180, PickPath::kQueriesOnly, 2},
      {"RandomPlaylist/table/bpm118to132", BM_RandomPlaylist, 118, 132, PickPath::kCandidateTable, 5},
      {"RandomPlaylist/queries/bpm118to132", BM_RandomPlaylist, 118, 132, PickPath::kQueriesOnly, 1},
      {"Regeneration/table/bpm70to180", BM_Regeneration, 70, 180, PickPath::kCandidateTable, 5},
      {"Regeneration/queries/bpm70to180", BM_Regeneration, 70, 180, PickPath::kQueriesOnly, 2},
      {"Regeneration/table/bpm118to132", BM_Regeneration, 118, 132, PickPath::kCandidateTable, 5},
      {"Regeneration/queries/bpm118to132", BM_Regeneration, 118, 132, PickPath::kQueriesOnly, 1},
  };
  for (const Case& c : cases) {
    if (brief && c.path == PickPath::kQueriesOnly) continue;
    benchmark::RegisterBenchmark(c.name, c.run)
        ->Args({c.low, c.high, static_cast<int64_t>(c.path)})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(brief ? 1 : c.iterations);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
