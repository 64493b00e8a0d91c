// The song collection fixture of the player's tests.
#include "player_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "collection/music_table.h"
#include "common/config_file.h"
#include "common/number_text.h"
#include "common/time_text.h"
#include "fake_audio.h"
#include "platform/os/native_path.h"
#include "platform/os/random.h"
#include "platform/os/sqlite_db.h"
#include "player/program/player_startup.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"
#include "player/songs/playlist_table.h"
#include "player/songs/skipped_songs.h"
#include "player/songs/song_database.h"

namespace {
// Guards queries_ between the trace callback set in SetUp and TakeQueries, so a statement traced
// while the vector is being swapped out is neither lost nor half-written.
std::mutex g_queries_mutex;
}

// Builds the stored marker form by turning each ':' in FormatTime's text into '.', keeping every
// other character as it is.
std::string StoredTime(double seconds) {
  std::string t = FormatTime(seconds);
  for (char& c : t) {
    if (c == ':') c = '.';
  }
  return t;
}

void PlayerTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Each test gets its own folder under ORVELLO_TEST_TMP, named suite.test.pid, so tests run in
  // separate processes never share a database or music files.
  std::filesystem::path dir = std::filesystem::path(ORVELLO_TEST_TMP) / "player" /
                              (std::string(info->test_suite_name()) + "." + info->name() + "." +
                               std::to_string(::getpid()));
  // Removing the folder first clears anything an earlier run with the same name left behind, so
  // every test starts with no database and an empty music folder.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "music");
  // folder_ and musicDir_ end with '/' so file names can be joined by plain concatenation, as
  // AddSongs does with musicDir_ + name.
  folder_ = dir.string() + "/";
  musicDir_ = folder_ + "music/";
  databasePath_ = folder_ + "database.sqlite";
  ResetPlayerState();
  ForgetUnplayableSongs();
  // Settings come back to their startup values on every test, so a test that changes MixSettings
  // does not leak the change into the next one.
  MixSettings = MixSettingsAtStartup();
  ResetPathConfig();
  PathConfig.MusicPath = os::SystemPath(musicDir_);
  // Music and sleeves both point at the test's music folder, in the system path form the player
  // uses.
  PathConfig.SleevesPath = os::SystemPath(musicDir_);
  InstallFakeAudio();
  // A fixed seed makes the random song picks the same on every run, so the row counts and texts
  // the tests expect stay stable.
  os::SeedRandom(7);
  // Every statement run on the song connection is recorded for TakeQueries; a test that installs
  // its own trace replaces this one until it clears it.
  SetSongQueryTrace([this](std::string_view sql) {
    std::lock_guard<std::mutex> lock(g_queries_mutex);
    queries_.emplace_back(sql);
  });
}

void PlayerTest::TearDown() {
  // The trace is cleared before the database is closed, because the callback captures this and
  // must not outlive the fixture.
  SetSongQueryTrace({});
  CloseSongDatabase();
}

// Uses a connection of its own each call; ASSERT_TRUE only returns from this helper, so the
// calling test goes on after a failure.
void PlayerTest::ExecOnSongDatabase(const std::string& sql) {
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(databasePath_, os::DbOpenMode::kReadWrite));
  ASSERT_TRUE(db.Exec(sql)) << db.ErrorText();
}

std::vector<std::string> PlayerTest::TakeQueries() {
  std::lock_guard<std::mutex> lock(g_queries_mutex);
  std::vector<std::string> out;
  // Swapping under the lock hands over what was recorded and leaves queries_ empty, so each call
  // returns only statements run since the previous one.
  out.swap(queries_);
  return out;
}

std::vector<int64_t> PlayerTest::AddSongs(const std::vector<TestSong>& songs) {
  // The player's connection is closed first so the file can be created and written through a
  // separate connection, then reopened at the end.
  CloseSongDatabase();
  CreateMusicDatabase(databasePath_);
  os::SqliteDb db;
  EXPECT_TRUE(db.Open(databasePath_, os::DbOpenMode::kReadWrite));
  std::vector<int64_t> ids;
  for (const TestSong& s : songs) {
    os::SqliteStatement st;
    EXPECT_TRUE(st.Prepare(db,
                           "INSERT INTO music (id, artist, title, bpm, introprefix, introfade, introstart, introend, "
                           "introbeatlist, introbass, introvocal, intromelody, introbeats, breakfade, breakstart, "
                           "breakend, breakbeatlist, breakbass, breakvocal, breakmelody, breakbeats, genre, filename, "
                           "sleeve, year, label, catno, country, breakmute, breakcontinue, introloopstart, "
                           "introloopend, breakloopstart, breakloopend, introlooprepeat, breaklooprepeat, skipstart, "
                           "skipend) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20,"
                           "?21,?22,?23,?24,?25,?26,?27,?28,?29,?30,?31,?32,?33,?34,?35,?36,?37,?38)"));
    // An id of 0 or less binds NULL so the database assigns one; LastInsertId below returns it
    // either way.
    if (s.id > 0) {
      st.BindInt64(1, s.id);
    } else {
      st.BindNull(1);
    }
    st.BindText(2, s.artist);
    st.BindText(3, s.title);
    st.BindText(4, FormatNumber(s.bpm));
    // introprefix is stored as empty text when it is 0, while introstart and introend are always
    // written in the stored marker form.
    st.BindText(5, s.introprefix > 0 ? StoredTime(s.introprefix) : "");
    st.BindInt64(6, s.introfade);
    st.BindText(7, StoredTime(s.introstart));
    st.BindText(8, StoredTime(s.introend));
    st.BindText(9, s.introbeatlist);
    st.BindInt64(10, s.introbass);
    st.BindInt64(11, s.introvocal);
    st.BindInt64(12, s.intromelody);
    st.BindInt64(13, s.introbeats);
    st.BindInt64(14, s.breakfade);
    st.BindText(15, StoredTime(s.breakstart));
    st.BindText(16, StoredTime(s.breakend));
    st.BindText(17, s.breakbeatlist);
    st.BindInt64(18, s.breakbass);
    st.BindInt64(19, s.breakvocal);
    st.BindInt64(20, s.breakmelody);
    st.BindInt64(21, s.breakbeats);
    st.BindText(22, s.genre);
    st.BindText(24, s.sleeve);
    st.BindInt64(25, s.year);
    st.BindText(26, s.label);
    st.BindText(27, s.catno);
    st.BindText(28, s.country);
    // Unlike the intro and break markers, mute and continue keep FormatTime's own text with its
    // colons, and are empty when 0.
    st.BindText(29, s.breakmute > 0 ? FormatTime(s.breakmute) : "");
    st.BindText(30, s.breakcontinue > 0 ? FormatTime(s.breakcontinue) : "");
    st.BindText(31, s.introloopstart);
    st.BindText(32, s.introloopend);
    st.BindText(33, s.breakloopstart);
    st.BindText(34, s.breakloopend);
    st.BindInt64(35, s.introlooprepeat);
    st.BindInt64(36, s.breaklooprepeat);
    st.BindText(37, s.skipstart);
    st.BindText(38, s.skipend);
    // The file name needs the id, so it is bound last.
    std::string name = s.filename;
    // "-" stores an empty file name, and since the file is only made for a non-empty name, no file
    // is created for it.
    if (name == "-") name.clear();
    // Column 23 gets a text the UPDATE below replaces once the id is known.
    st.BindText(23, "placeholder");
    EXPECT_EQ(st.Step(), os::StepResult::kDone) << db.ErrorText();
    const int64_t id = db.LastInsertId();
    // An empty name becomes song<id>.mp3, e.g. id 5 gives "song5.mp3", the name the build tests
    // use to set fake file lengths.
    if (s.filename.empty()) name = "song" + std::to_string(id) + ".mp3";
    os::SqliteStatement up;
    EXPECT_TRUE(up.Prepare(db, "UPDATE music SET filename=?1 WHERE id=?2"));
    up.BindText(1, name);
    up.BindInt64(2, id);
    EXPECT_EQ(up.Step(), os::StepResult::kDone);
    if (s.createFile && !name.empty()) {
      // A one-byte file is enough to make the path exist on disk; its length for playback comes
      // from FakeAudio's table instead.
      std::ofstream(os::NativePath(musicDir_ + name)).put('\0');
    }
    ids.push_back(id);
  }
  db.Close();
  // Reopening makes this the player's song connection; ReadDbBpmBounds refreshes the collection's
  // BPM bounds, and TakeQueries drops the statements these calls traced so a test sees only its
  // own.
  EXPECT_TRUE(OpenSongDatabase(databasePath_));
  ReadDbBpmBounds();
  TakeQueries();
  return ids;
}

std::vector<std::string> ColumnTexts(int col) {
  PlaylistWorkingTable t = PlaylistSnapshot();
  std::vector<std::string> out;
  // Reads a snapshot, giving one text per row in row order, or an empty vector when the playlist
  // has no rows.
  for (const auto& row : t.rows) out.push_back(row[static_cast<size_t>(col)]);
  return out;
}

std::vector<TestSong> SpreadSongs(int n) {
  std::vector<TestSong> songs(static_cast<size_t>(n));
  // For n = 2 the BPMs are 123.2 and 123.5, then 122 and 126 are appended, so n + 2 songs are
  // returned and the last two set the bounds.
  for (int i = 0; i < n; ++i) songs[static_cast<size_t>(i)].bpm = 123.2 + 0.3 * i;
  TestSong low, high;
  low.bpm = 122;
  high.bpm = 126;
  songs.push_back(low);
  songs.push_back(high);
  return songs;
}
