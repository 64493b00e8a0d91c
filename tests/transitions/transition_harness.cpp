// The measuring harness of the transition tests.
#include "transition_harness.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>

#include "collection/music_table.h"
#include "common/app_folder.h"
#include "common/audio_library.h"
#include "common/config_file.h"
#include "common/number_text.h"
#include "common/sql_text.h"
#include "common/time_text.h"
#include "jingles/jingles_table.h"
#include "platform/os/native_path.h"
#include "platform/os/random.h"
#include "platform/os/sqlite_db.h"
#include "player/mix/deck_preparation.h"
#include "player/mix/stream_rate.h"
#include "player/mix/transition_effects.h"
#include "player/mix/transition_engine.h"
#include "player/mix/transition_jingle.h"
#include "player/mix/transition_state.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/next_song.h"
#include "player/songs/playlist_building.h"
#include "player/songs/playlist_table.h"
#include "player/songs/skipped_songs.h"
#include "player/songs/song_candidates.h"
#include "player/songs/song_database.h"
#include "player/songs/song_loading.h"

namespace fs = std::filesystem;

namespace {

// Guards g_calls: Record appends under it, while SetUp clears the list and Calls copies it under
// the same lock.
std::mutex g_calls_mutex;
// Each engine call made through a recording entry during the current test, in the order they were
// made; SetUp empties it before each test.
std::vector<EngineCall> g_calls;
// The largest absolute beat error noted by NoteBeatError in the whole process; no test resets it,
// and BeatErrorReport prints it once at the end.
double g_worst_error = 0;

void Record(EngineCall call) {
  std::lock_guard<std::mutex> lock(g_calls_mutex);
  g_calls.push_back(std::move(call));
}

// The engine's own entries, saved before the recording ones replace them.
struct RealEntries {
  // One field for each entry StartEngineOnce replaces; each Rec function forwards through the
  // matching field.
  BASS_ChannelSetAttribute_Proc* setAttribute = nullptr;
  BASS_ChannelSlideAttribute_Proc* slideAttribute = nullptr;
  BASS_Mixer_ChannelSetSync_Proc* mixerSetSync = nullptr;
  BASS_ChannelSetSync_Proc* setSync = nullptr;
  BASS_ChannelSetPosition_Proc* setPosition = nullptr;
  BASS_ChannelSetFX_Proc* setFx = nullptr;
  BASS_ChannelRemoveFX_Proc* removeFx = nullptr;
  BASS_Mixer_StreamAddChannel_Proc* addChannel = nullptr;
  BASS_StreamFree_Proc* streamFree = nullptr;
};
// Filled once by StartEngineOnce before the replacement, so every Rec function calls the engine
// itself rather than itself again.
RealEntries g_real;

// Logs BASS_ATTRIB_FREQ as "freq" and every other attribute as "vol", with the new value, then
// forwards the call unchanged.
BOOL RecSetAttribute(DWORD h, DWORD attrib, float value) {
  Record({attrib == BASS_ATTRIB_FREQ ? "freq" : "vol", h, value, 0, nullptr});
  return g_real.setAttribute(h, attrib, value);
}
// The slide's target value and its duration in milliseconds are logged; which attribute slides is
// not.
BOOL RecSlideAttribute(DWORD h, DWORD attrib, float value, DWORD ms) {
  Record({"slide", h, value, ms, nullptr});
  return g_real.slideAttribute(h, attrib, value, ms);
}
// The real call runs first so the returned sync handle can go into the record; the trailing false
// marks a mixer-channel sync, and RecSetSync marks a plain channel sync with true.
HSYNC RecMixerSetSync(DWORD h, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
  const HSYNC sync = g_real.mixerSetSync(h, type, param, proc, user);
  Record({"sync", h, static_cast<double>(SyncUserNumber(user)), param, reinterpret_cast<void*>(proc), sync, type,
          false});
  return sync;
}
HSYNC RecSetSync(DWORD h, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
  const HSYNC sync = g_real.setSync(h, type, param, proc, user);
  Record({"sync", h, static_cast<double>(SyncUserNumber(user)), param, reinterpret_cast<void*>(proc), sync, type,
          true});
  return sync;
}
// Only the position is logged; the mode is forwarded but not kept.
BOOL RecSetPosition(DWORD h, QWORD pos, DWORD mode) {
  Record({"setpos", h, 0, pos, nullptr});
  return g_real.setPosition(h, pos, mode);
}
HFX RecSetFx(DWORD h, DWORD type, int priority) {
  const HFX fx = g_real.setFx(h, type, priority);
  // The effect handle goes where a position would; the priority in `proc`.
  Record({"fx", h, static_cast<double>(type), fx, reinterpret_cast<void*>(static_cast<intptr_t>(priority))});
  return fx;
}
// The removed effect's handle is logged as the value.
BOOL RecRemoveFx(DWORD h, HFX fx) {
  Record({"removefx", h, static_cast<double>(fx), 0, nullptr});
  return g_real.removeFx(h, fx);
}
// Logged as "plug": the added channel is the handle, its flags the value and the mixer handle sits
// in the position field.
BOOL RecAddChannel(HSTREAM mixer, DWORD h, DWORD flags) {
  Record({"plug", h, static_cast<double>(flags), mixer, nullptr});
  return g_real.addChannel(mixer, h, flags);
}
// Frees made by the harness itself, as in ReleaseMix, pass through here too and show up in the
// log.
BOOL RecStreamFree(HSTREAM h) {
  Record({"free", h, 0, 0, nullptr});
  return g_real.streamFree(h);
}

// The engine: loaded and started once per process, the recording entries in
// place of the real ones.
void StartEngineOnce() {
  // The flag is set before any assertion, so if a load fails the failing test stops there and
  // later tests do not retry the start.
  static bool started = false;
  if (started) return;
  started = true;
  const std::string dir = os::SystemPath(std::string(ORVELLO_BIN_DIR) + "/un4seen/");
  ASSERT_EQ(LoadBassEncLibrary(dir + "bassenc.dll"), 1);
  ASSERT_EQ(LoadBassLibrary(dir + "bass.dll"), 1);
  ASSERT_EQ(LoadBassMixLibrary(dir + "bassmix.dll"), 1);
  ASSERT_EQ(LoadBassFxLibrary(dir + "bass_fx.dll"), 1);
  // No sound hardware needed: SDL's dummy driver unless the run chose one.
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Device -1 is the default device, opened at 44100 Hz, the rate every fixture and the mixer use.
  ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr, nullptr));
  // The real entries must be saved before the assignments below; after them, these names already
  // point at the recording functions.
  g_real = {BASS_ChannelSetAttribute, BASS_ChannelSlideAttribute, BASS_Mixer_ChannelSetSync, BASS_ChannelSetSync,
            BASS_ChannelSetPosition,  BASS_ChannelSetFX,          BASS_ChannelRemoveFX,      BASS_Mixer_StreamAddChannel,
            BASS_StreamFree};
  BASS_ChannelSetAttribute = RecSetAttribute;
  BASS_ChannelSlideAttribute = RecSlideAttribute;
  BASS_Mixer_ChannelSetSync = RecMixerSetSync;
  BASS_ChannelSetSync = RecSetSync;
  BASS_ChannelSetPosition = RecSetPosition;
  BASS_ChannelSetFX = RecSetFx;
  BASS_ChannelRemoveFX = RecRemoveFx;
  BASS_Mixer_StreamAddChannel = RecAddChannel;
  BASS_StreamFree = RecStreamFree;
}

// Tenths of a millisecond of a fixture time (fixtures keep them whole).
int64_t Units(double seconds) { return std::llround(seconds * 10000); }

// StoredMarker: the stored marker text of a fixture time. FormatTime cuts to
// four decimals, so the time goes in a fifth of a unit above its exact value
// and binary rounding never cuts a unit away.
std::string StoredMarker(double seconds) {
  // Example: 1.8 s is 18000 units, so 1.80002 goes to FormatTime and cutting to four decimals
  // leaves 1.8000 even if the double sits just below 1.8.
  std::string t = FormatTime(static_cast<double>(Units(seconds)) / 10000 + 0.00002);
  // Colons that FormatTime writes become dots in the stored marker text.
  std::replace(t.begin(), t.end(), ':', '.');
  return t;
}
// A negative time stands for no marker and is stored as empty text; the loop and skip columns use
// it.
std::string OptionalMarker(double seconds) { return seconds < 0 ? std::string() : StoredMarker(seconds); }
std::string Quoted(const std::string& text) { return "'" + SqlQuote(text, false) + "'"; }

// The jingles database of the program folder: the same three rows for every
// test, put in place whole (a copy made aside, then renamed over it).
void EnsureJinglesDatabase() {
  const std::string path = os::NativePath(JinglesDatabasePath());
  fs::create_directories(fs::path(path).parent_path());
  // The process id in the aside name keeps test processes running side by side from writing the
  // same file.
  const std::string aside = path + "." + std::to_string(::getpid());
  // Clears a copy left behind by an earlier failed run with the same process id.
  fs::remove(aside);
  ASSERT_TRUE(CreateJinglesDatabase(os::SystemPath(aside)));
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(os::SystemPath(aside), os::DbOpenMode::kReadWrite));
  // Row 1 has an empty continue marker; rows 2 and 3 get their continue markers from the harness
  // constants in stored marker form.
  ASSERT_TRUE(db.Exec("INSERT INTO jingles (id, filename, continue) VALUES (1, 'end.wav', ''), (2, 'cont.wav', " +
                      Quoted(StoredMarker(kContinueJingleAt)) + "), (3, 'long.wav', " +
                      Quoted(StoredMarker(kLongJingleContinueAt)) + ")"));
  db.Close();
  // The rename replaces the database in one step, so no reader sees a half-written file.
  fs::rename(aside, path);
}

}  // namespace



// Markers and clicks sit on whole beats of the file, each position rounded to whole units on its
// own. Example with beat 0.05, factor 1 and no offset: intro 0.2–1.8 s, break 2.4–4.0 s, length
// 4.2 s, and 32 + 32 = 64 clicks.
FixtureSong EvenSong(double factor, int channel, double beat, double offset) {
  const double b = static_cast<double>(Units(beat * factor)) / 10000;  // one beat of the file
  auto at = [b, offset](int beats) { return static_cast<double>(Units(b * beats + offset)) / 10000; };
  FixtureSong s;
  // The stored bpm depends only on the factor, not on `beat`.
  s.bpm = 120 / factor;
  s.introstart = at(4);
  s.introend = at(36);
  s.breakstart = at(48);
  s.breakend = at(80);
  s.length = at(84);
  // Beats 4 to 35 fill the intro and beats 48 to 79 the break, one click each.
  for (int k = 0; k < 32; ++k) {
    s.clicks.push_back({at(4 + k), channel, 0.5f});
    s.clicks.push_back({at(48 + k), channel, 0.5f});
  }
  return s;
}

// Clicks strictly after the intro end move later, as do the break markers and the length; intro
// markers stay. Example: an even song lengthened by 1.0 s gets its break at 3.4–5.0 s and length
// 5.2 s.
void LengthenBody(FixtureSong& song, double seconds) {
  for (Click& c : song.clicks) {
    if (c.at > song.introend) c.at += seconds;
  }
  song.breakstart += seconds;
  song.breakend += seconds;
  song.length += seconds;
}

// Shortens the intro or the break to `beats` file beats from its start and drops the clicks from
// the new end up to the old end. The 1e-9 margin removes a click lying exactly on the new end and
// keeps one exactly on the old end. Other markers and the length stay put.
void CutSection(FixtureSong& song, bool intro, int beats, double fileBeat) {
  const double begin = intro ? song.introstart : song.breakstart;
  // Example: intro from 0.2 s, fileBeat 0.05 and 16 beats gives a new end of 1.0 s, so the clicks
  // at 1.0–1.75 s go.
  const double end = static_cast<double>(Units(begin + fileBeat * beats)) / 10000;
  const double oldEnd = intro ? song.introend : song.breakend;
  std::erase_if(song.clicks, [&](const Click& c) { return c.at >= end - 1e-9 && c.at < oldEnd - 1e-9; });
  (intro ? song.introend : song.breakend) = end;
}

// The largest absolute sample a click of amplitude `amp` starting at `start` seconds reaches in
// the written file. Samples are taken at whole frames from the first frame at or after the start,
// across the click's width, and rounded through float as the file stores them.
double SourcePeak(double start, double amp) {
  const double first = std::ceil(start * kFixtureRate);
  double peak = 0;
  for (double n = first; n <= first + 2 * kClickHalfWidth * kFixtureRate + 1; n += 1) {
    peak = std::max(peak, std::abs(static_cast<double>(static_cast<float>(amp * ClickSample(n, start * kFixtureRate)))));
  }
  return peak;
}

// The onset nearest to `frame` that lies strictly within `window` frames, or null if none does; on
// a tie, the earlier onset in the list wins.
const Onset* ClickAt(const std::vector<Onset>& found, double frame, double window) {
  const Onset* best = nullptr;
  for (const Onset& o : found) {
    if (std::abs(o.frame - frame) < window && (best == nullptr || std::abs(o.frame - frame) < std::abs(best->frame - frame))) {
      best = &o;
    }
  }
  return best;
}

// Seconds to frames at 44100 Hz on the unit grid: 0.05 s is 500 units, times 4.41, or 2205 frames.
double Frames(double seconds) { return static_cast<double>(Units(seconds)) * 441 / 100; }
// The byte offset in a stereo float stream, eight bytes a frame; the integer division drops part
// frames, so 1.8 s gives 79380 frames and 635040 bytes.
uint64_t SongBytesAt(double seconds) { return static_cast<uint64_t>(Units(seconds) * 441 / 100) * 8; }

// Songs are taken to alternate channels, with even songs on the left and odd ones on the right,
// and `clicksPerSong` clicks each. Example with 64: left click i = 69 falls in block 1 and so
// belongs to song 2. Clicks beyond the last song are dropped, and each kept frame is converted by
// BeatFrame with its song's factor.
std::vector<std::vector<Onset>> SongBeats(const std::vector<float>& pcm, const std::vector<double>& factors,
                                          size_t clicksPerSong) {
  std::vector<std::vector<Onset>> beats(factors.size());
  for (int channel = 0; channel < 2; ++channel) {
    const std::vector<Onset> found = FindClicks(pcm, channel);
    for (size_t i = 0; i < found.size(); ++i) {
      const size_t song = static_cast<size_t>(channel) + 2 * (i / clicksPerSong);
      if (song >= factors.size()) break;
      beats[song].push_back({BeatFrame(found[i].frame, factors[song]), found[i].peak});
    }
  }
  return beats;
}

// Each incoming beat is paired with its nearest outgoing beat, searched in full, and kept only if
// the distance is under `window`. One outgoing beat may pair with several incoming ones; the
// stored difference is incoming minus outgoing.
std::vector<BeatPair> PairBeats(const std::vector<Onset>& incoming, const std::vector<Onset>& outgoing,
                                double window) {
  std::vector<BeatPair> pairs;
  for (const Onset& in : incoming) {
    const Onset* best = nullptr;
    for (const Onset& out : outgoing) {
      if (best == nullptr || std::abs(out.frame - in.frame) < std::abs(best->frame - in.frame)) best = &out;
    }
    if (best != nullptr && std::abs(best->frame - in.frame) < window) {
      pairs.push_back({in.frame, best->frame, in.frame - best->frame});
    }
  }
  return pairs;
}

// Only the magnitude counts, and the maximum is held over every test in the process.
void NoteBeatError(double error) { g_worst_error = std::max(g_worst_error, std::abs(error)); }
double WorstBeatError() { return g_worst_error; }

namespace {
// Reports the worst beat-phase error of the whole run once it is over.
class BeatErrorReport : public ::testing::Environment {
 public:
  // Runs once after all tests, since it is registered as a global environment.
  void TearDown() override {
    std::printf("[ measure  ] worst beat-phase error of this run: %.4f samples\n", WorstBeatError());
  }
};
// Registered while static objects are built, before any test runs; googletest then owns the
// environment object.
const auto* const g_report = ::testing::AddGlobalTestEnvironment(new BeatErrorReport);
}  // namespace

// Each test gets a fresh folder named suite.test.pid, with slashes from parameterised names made
// into underscores. The player and transition state are reset, and damping, beat filter,
// shortening, song limits and jingle intervals are switched off so a test turns on only what it
// needs. The fixed random seed makes song choices repeat from run to run.
void TransitionTest::SetUp() {
  StartEngineOnce();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');
  const fs::path dir = fs::path(ORVELLO_TEST_TMP) / "transitions" / (name + "." + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "music");
  fs::create_directories(dir / "jingles");
  folder_ = dir.string() + "/";
  musicDir_ = folder_ + "music/";
  jingleDir_ = folder_ + "jingles/";
  ResetPlayerState();
  ResetTransitionState();
  ForgetUnplayableSongs();
  MixSettings = MixSettingsAtStartup();
  MixSettings.Damp = 0;
  MixSettings.BeatFilter = 0;
  MixSettings.Shorten = 0;
  MixSettings.MaxSongs.clear();
  MixSettings.JingleInterval = 0;
  ResetPathConfig();
  PathConfig.MusicPath = os::SystemPath(musicDir_);
  PathConfig.JinglesPath = os::SystemPath(jingleDir_);
  os::SeedRandom(11);
  EnsureJinglesDatabase();
  // The call log is cleared last, so the resets and the database setup above leave no entries in
  // it.
  std::lock_guard<std::mutex> lock(g_calls_mutex);
  g_calls.clear();
}

void TransitionTest::TearDown() { ReleaseMix(); }

// The handles are copied and the mixer handle is zeroed under the engine lock, then stopped and
// freed outside it. Freeing only after WaitForDeckPreparation keeps a pending preparation from
// working on streams already freed.
void TransitionTest::ReleaseMix() {
  uint32_t mixer = 0;
  std::array<uint32_t, 2> streams{};
  uint32_t jingle = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
    streams = {Decks[0].channel, Decks[1].channel};
    jingle = JingleStream;
    MixerHandle = 0;
  }
  if (mixer != 0) BASS_ChannelStop(mixer);
  WaitForDeckPreparation();  // a playing mix's last song end may have posted one
  if (mixer != 0) BASS_StreamFree(mixer);
  for (uint32_t s : streams) BASS_StreamFree(s);
  BASS_StreamFree(jingle);
  DropPreparedJingle();
  CloseSongDatabase();
  ResetPlayerState();
  ResetTransitionState();
}

// Rebuilds the music database from nothing on each call: song i becomes id i + 1 with its own file
// songN.wav, written from the fixture's clicks. Failures are reported with EXPECT, so the
// remaining songs are still written.
std::vector<int64_t> TransitionTest::AddSongs(const std::vector<FixtureSong>& songs) {
  songs_ = songs;
  CloseSongDatabase();
  const std::string database = folder_ + "database.sqlite";
  fs::remove(database);
  EXPECT_TRUE(CreateMusicDatabase(os::SystemPath(database)));
  os::SqliteDb db;
  EXPECT_TRUE(db.Open(os::SystemPath(database), os::DbOpenMode::kReadWrite));
  std::vector<int64_t> ids;
  for (size_t i = 0; i < songs.size(); ++i) {
    const FixtureSong& s = songs[i];
    const int64_t id = static_cast<int64_t>(i) + 1;
    const std::string file = "song" + std::to_string(id) + ".wav";
    EXPECT_TRUE(WriteClickTrack(musicDir_ + file, s.length, s.clicks, s.levels, s.rate));
    std::string beatList;
    // Break beat entries are joined by a backslash and an n, two characters, not by a newline.
    for (double t : s.breakbeatlist) beatList += StoredMarker(t) + "\\n";
    const std::string sql =
        "INSERT INTO music (id, artist, title, bpm, introprefix, introfade, introstart, introend, introbeatlist, "
        "introbass, introvocal, intromelody, introbeats, breakfade, breakstart, breakend, breakbeatlist, breakbass, "
        "breakvocal, breakmelody, breakbeats, genre, filename, sleeve, year, label, catno, country, breakmute, "
        "breakcontinue, introloopstart, introloopend, breakloopstart, breakloopend, introlooprepeat, "
        "breaklooprepeat, skipstart, skipend) VALUES (" +
        std::to_string(id) + ", 'Click', " + Quoted("Track " + std::to_string(id)) + ", " + Quoted(FormatNumber(s.bpm)) +
        ", " + Quoted(s.introprefix > 0 ? StoredMarker(s.introprefix) : "") + ", " + std::to_string(s.introfade) +
        ", " + Quoted(StoredMarker(s.introstart)) + ", " + Quoted(StoredMarker(s.introend)) + ", '', 0, 0, 0, " +
        std::to_string(s.introbeats) + ", " + std::to_string(s.breakfade) + ", " + Quoted(StoredMarker(s.breakstart)) +
        ", " + Quoted(StoredMarker(s.breakend)) + ", " + Quoted(beatList) + ", 0, 0, 0, " +
        std::to_string(s.breakbeats) + ", '', " + Quoted(file) + ", '', 0, '', '', '', " +
        Quoted(s.breakmute > 0 ? StoredMarker(s.breakmute) : "") + ", " +
        Quoted(s.breakcontinue > 0 ? StoredMarker(s.breakcontinue) : "") + ", " +
        Quoted(OptionalMarker(s.introloopstart)) + ", " + Quoted(OptionalMarker(s.introloopend)) + ", " +
        Quoted(OptionalMarker(s.breakloopstart)) + ", " + Quoted(OptionalMarker(s.breakloopend)) + ", " +
        std::to_string(s.introlooprepeat) + ", " + std::to_string(s.breaklooprepeat) + ", " +
        Quoted(OptionalMarker(s.skipstart)) + ", " + Quoted(OptionalMarker(s.skipend)) + ")";
    // The database's error text is printed only when the insert fails.
    EXPECT_TRUE(db.Exec(sql)) << db.ErrorText();
    ids.push_back(id);
  }
  db.Close();
  // The player reads songs from this database from here on.
  EXPECT_TRUE(OpenSongDatabase(os::SystemPath(database)));
  return ids;
}

// On failure the assertion returns only from this helper; the calling test goes on unless it
// checks for fatal failures.
void TransitionTest::WriteJingle(const std::string& name, double seconds, const std::vector<Click>& clicks,
                                 const std::vector<DcSpan>& levels) {
  ASSERT_TRUE(WriteClickTrack(jingleDir_ + name, seconds, clicks, levels));
}

// The ids, joined by commas, become both the mix sequence and the id list. The first song loads
// into the current deck and the playlist is built from it; with a start row above zero, that row's
// song is loaded into the same deck before the mix starts.
void TransitionTest::PrepareMix(const std::vector<int64_t>& ids, bool decoding, int64_t startRow) {
  std::string list;
  for (int64_t id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
  MixSettings.MixSequence = list;
  int deck = 0;
  {
    auto lock = LockEngine();
    IdList = list;
    IdListIndex = 2;
    CurrentRate = 44100;
    PlaylistPos = 0;
    PlaylistRowCount = 0;
    deck = CurrentDeck;
  }
  ClearPlaylistRows();
  ASSERT_TRUE(LoadSongRecord(deck, SongQueryById(ids[0]), 1, 1));
  BuildPlaylist(44100, 1, 1);
  {
    auto lock = LockEngine();
    IdListIndex = startRow + 2;  // the id-list field of the row after the first song
  }
  if (startRow > 0) {
    int64_t id = 0;
    {
      auto lock = LockEngine();
      PlaylistPos = startRow;
      id = PlaylistIds[static_cast<size_t>(startRow)];
    }
    ASSERT_TRUE(LoadSongRecord(deck, SongQueryById(id), 0, 1));
  }
  StartPreparedMix(decoding, startRow);
}

// Clears the mix sequence and the id list so the following songs are chosen as candidates. The
// database's bpm bounds are read and the candidates started before the first song is loaded.
void TransitionTest::PrepareRandomMix(int64_t firstId, bool decoding) {
  MixSettings.MixSequence.clear();
  ReadDbBpmBounds();
  int deck = 0;
  {
    auto lock = LockEngine();
    IdList.clear();
    CurrentRate = 44100;
    PlaylistPos = 0;
    PlaylistRowCount = 0;
    deck = CurrentDeck;
  }
  ClearPlaylistRows();
  StartSongCandidates();
  ASSERT_TRUE(LoadSongRecord(deck, SongQueryById(firstId), 1, 1));
  BuildPlaylist(44100, 1, 1);
  StartPreparedMix(decoding, 0);
}

// The next song is chosen before the mixer exists. BASS_MIXER_END ends the mixer once its sources
// have ended, and BASS_STREAM_DECODE makes it a mixer that Render pulls rather than one the device
// plays.
void TransitionTest::StartPreparedMix(bool decoding, int64_t startRow) {
  SelectNextSong(0);
  const DWORD flags = BASS_SAMPLE_FLOAT | BASS_MIXER_END | (decoding ? BASS_STREAM_DECODE : 0);
  const HSTREAM mixer = BASS_Mixer_StreamCreate(44100, 2, flags);
  ASSERT_NE(mixer, 0u);
  ApplyDampEffect(mixer);
  uint32_t stream = 0;
  int64_t rate = 44100;
  {
    auto lock = LockEngine();
    MixerHandle = mixer;
    // A later start row plays at that row's stored sample rate, and the first row at 44100.
    rate = startRow > 0 ? PlaylistCellInt(startRow, kColSamplerate) : 44100;
    CurrentRate = rate;
    // The bpm goes through float so MixBpm keeps float precision.
    MixBpm = static_cast<double>(static_cast<float>(ParseDecimal(PlaylistCell(startRow, kColOrigBpm))));
    stream = Decks[static_cast<size_t>(CurrentDeck)].channel;
  }
  ASSERT_NE(stream, 0u);
  // Passing through RecAddChannel, this logs the first song's "plug"; AUTOFREE lets the engine
  // free the stream when it ends.
  ASSERT_TRUE(BASS_Mixer_StreamAddChannel(mixer, stream, BASS_MIXER_NORAMPIN | BASS_STREAM_AUTOFREE));
  SetPlaybackRate(stream, rate);
  ApplyDampEffect(stream);
  // The mixer is set back to the start after the first song has been added.
  BASS_ChannelSetPosition(mixer, 0, BASS_POS_BYTE);
  ArmSongSyncs();
}

// Puts the jingle id in every playlist row. The jingle is prepared at once only for a played
// mixer; a decoding mixer is left as it is.
void TransitionTest::LayJingle(const std::string& id) {
  JinglesOnFlag = 1;
  for (int64_t row = 0; row < PlaylistTableRowCount(); ++row) SetPlaylistCell(row, kColJingle, id);
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    CurrentJingleId = id;
    mixer = MixerHandle;
  }
  if (!IsDecodingMixer(mixer)) PrepareJingle(id);
}

// Pulls blocks of `pullFrames` interleaved stereo frames until the engine returns an error or no
// data, or the output reaches `maxSeconds`. The cap is checked before each pull, so the result can
// run past it by up to one block; 1024 frames ask for 8192 bytes.
std::vector<float> TransitionTest::Render(int pullFrames, double maxSeconds) {
  uint32_t mixer = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
  }
  std::vector<float> out;
  std::vector<float> block(static_cast<size_t>(pullFrames) * 2);
  const auto cap = static_cast<size_t>(maxSeconds * 44100 * 2);
  while (out.size() < cap) {
    const DWORD got = BASS_ChannelGetData(mixer, block.data(), static_cast<DWORD>(block.size() * sizeof(float)));
    if (got == DWORD(-1) || got == 0) break;
    out.insert(out.end(), block.begin(), block.begin() + got / sizeof(float));
  }
  return out;
}

// Returns a copy taken under the lock, so recording can go on while the test reads it.
std::vector<EngineCall> TransitionTest::Calls() {
  std::lock_guard<std::mutex> lock(g_calls_mutex);
  return g_calls;
}
