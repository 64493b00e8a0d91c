#include "collection_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "collection/collection_startup.h"
#include "collection/collection_state.h"
#include "collection/collection_window.h"
#include "collection/music_table.h"
#include "collection/record_actions.h"
#include "collection/record_list.h"
#include "common/app_folder.h"
#include "common/audio_library.h"
#include "platform/gui/gui.h"
#include "tests/support/editor_fixture.h"

namespace fs = std::filesystem;

void CollectionTest::SetUp() {
  dir_ = test_support::TestFolder("collection");
  music_ = dir_ / "music";
  sleeves_ = dir_ / "sleeves";
  fs::create_directories(music_ / "House");
  fs::create_directories(sleeves_);
  fs::create_directories(dir_ / "data");
  // Each root gets a trailing separator before ToBackslashes converts it.
  app_ = ToBackslashes(dir_.string() + "/");
  musicRoot_ = ToBackslashes(music_.string() + "/");
  sleevesRoot_ = ToBackslashes(sleeves_.string() + "/");
  database_ = (dir_ / "data" / "database.sqlite").string();
  // The config lines end in CR LF and point the editor at this test's own music and sleeve
  // folders.
  std::ofstream(dir_ / "data" / "config.txt") << "MusicPath: " << music_.string() << "\r\nSleevesPath: "
                                              << sleeves_.string() << "\r\n";
  test_support::LogDialogsTo(dir_ / "dialogs.log");
  // An empty answer list is written first; tests then set their own with Answers.
  Answers({});
}

void CollectionTest::TearDown() {
  // Closing follows how the editor was started: kLoad with both library slots closed when the
  // engine loaded, kSkip otherwise.
  if (engineLoaded_) {
    collection::CloseCollection(collection::AudioStart::kLoad);
    CloseLibrarySlot1();
    CloseLibrarySlot2();
    engineLoaded_ = false;
  } else {
    collection::CloseCollection(collection::AudioStart::kSkip);
  }
  test_support::CloseWindowsAndDialogHook();
}

// True only when startup reports kRunning; the engine is skipped.
bool CollectionTest::Start() {
  return collection::StartCollection(app_, collection::AudioStart::kSkip) == collection::StartOutcome::kRunning;
}

bool CollectionTest::StartWithEngine() {
  // One copy of the engine for the whole test program, which every program folder
  // links to: a library that stays loaded after its close is found again at the same
  // file, so the add-ons always share the core library of the program's own calls.
  static const fs::path engine = [] {
    const fs::path copy = fs::path(ORVELLO_TEST_TMP) / "collection" / ("engine." + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::create_directories(copy);
    for (const auto& e : fs::directory_iterator(fs::path(ORVELLO_BIN_DIR) / "un4seen"))
      fs::copy(e.path(), copy / e.path().filename());
    return copy;
  }();
  // The link is made once per test folder; an existing one is kept.
  if (!fs::exists(dir_ / "un4seen")) fs::create_directory_symlink(engine, dir_ / "un4seen");
  engineLoaded_ =
      collection::StartCollection(app_, collection::AudioStart::kLoad) == collection::StartOutcome::kRunning;
  return engineLoaded_;
}

// The script writes its pid, its resolved working folder, its argument count and each argument in
// brackets to player-run.txt beside itself, then writes 3,000,000 zero bytes to its output; the
// file is made executable for everyone.
void CollectionTest::PutStandInPlayer() {
  const fs::path player = dir_ / "OrvelloPlayer";
  std::ofstream(player) << "#!/bin/sh\n"
                           "{ echo \"$$\"; pwd -P; echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; } > "
                           "\"$(dirname \"$0\")/player-run.txt\"\n"
                           "head -c 3000000 /dev/zero\n";
  fs::permissions(player, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// Lines come in the script's order; empty when the player has not run, since the file is then
// missing.
std::vector<std::string> CollectionTest::PlayerRun() const {
  std::ifstream in(dir_ / "player-run.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Removing the record lets the next run be read on its own.
void CollectionTest::ForgetPlayerRun() const { fs::remove(dir_ / "player-run.txt"); }

// The database is created on the first call. For a song {artist: A, title: T} the statement is
// INSERT INTO music (`artist`, `title`) VALUES (?, ?); both loops walk the same song, so each
// value binds to its own column.
void CollectionTest::AddSongs(const std::vector<Song>& songs) {
  if (!fs::exists(database_)) {
    ASSERT_TRUE(CreateMusicDatabase(database_));
  }
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kReadWrite));
  for (const Song& song : songs) {
    std::string names, marks;
    for (const auto& [name, value] : song) {
      names += (names.empty() ? "" : ", ") + std::string("`") + name + "`";
      marks += marks.empty() ? "?" : ", ?";
    }
    os::SqliteStatement st;
    ASSERT_TRUE(st.Prepare(db, "INSERT INTO music (" + names + ") VALUES (" + marks + ")")) << db.ErrorText();
    int i = 1;
    for (const auto& [name, value] : song) st.BindText(i++, value);
    ASSERT_EQ(st.Step(), os::StepResult::kDone) << db.ErrorText();
    // The song's file exists (empty: no waveform), so showing it asks nothing.
    if (auto f = song.find("filename"); f != song.end() && !f->second.empty()) {
      const std::string rel = test_support::NativeRelative(f->second);
      const fs::path file = music_ / rel;
      fs::create_directories(file.parent_path());
      if (!fs::exists(file)) std::ofstream(file).close();
    }
  }
}

void CollectionTest::Answers(const std::vector<std::string>& answers) {
  test_support::AnswerDialogs(dir_ / "answers.txt", answers);
}

std::vector<std::string> CollectionTest::Dialogs() const {
  return test_support::DialogLogLines(dir_ / "dialogs.log");
}

// Column names come from a prepared SELECT * that is never stepped; each column is then queried
// with typeof, giving "type:value". The map is empty when the database cannot be opened or no row
// has this id; a column whose query fails to prepare is left out.
std::map<std::string, std::string> CollectionTest::StoredRow(int64_t id) const {
  std::map<std::string, std::string> row;
  os::SqliteDb db;
  if (!db.Open(database_, os::DbOpenMode::kReadOnly)) return row;
  os::SqliteStatement names;
  if (!names.Prepare(db, "SELECT * FROM music LIMIT 1")) return row;
  for (int i = 0; i < names.ColumnCount(); ++i) {
    const std::string name = names.ColumnName(i);
    os::SqliteStatement st;
    if (!st.Prepare(db, "SELECT typeof(`" + name + "`), `" + name + "` FROM music WHERE id=?")) continue;
    st.BindInt64(1, id);
    if (st.Step() != os::StepResult::kRow) return {};
    row[name] = st.ColumnText(0) + ":" + st.ColumnText(1);
  }
  return row;
}

// -1 marks a failure to open or query, apart from a real count of 0.
int64_t CollectionTest::CountRows() const {
  os::SqliteDb db;
  if (!db.Open(database_, os::DbOpenMode::kReadOnly)) return -1;
  os::SqliteStatement st;
  if (!st.Prepare(db, "SELECT COUNT(*) FROM music") || st.Step() != os::StepResult::kRow) return -1;
  return st.ColumnInt64(0);
}

// Each row's first nine columns joined by '|'.
std::vector<std::string> CollectionTest::ListRows() const {
  std::vector<std::string> out;
  const int rows = gui::CountGadgetItems(collection::kRecordList);
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < 9; ++c) line += (c ? "|" : "") + gui::GetGadgetItemText(collection::kRecordList, r, c);
    out.push_back(line);
  }
  return out;
}

// The change handler is called directly with kTypeChange, since setting the state raises no event
// here.
void CollectionTest::UserSelects(int row) {
  gui::SetGadgetState(collection::kRecordList, row);
  collection::OnRecordListChange(gui::kTypeChange);
}

// Every music column gets a value: tempo 124, intro 00.10.000 to 00.26.000, break 03.20.000 to
// 03.36.000, loops and skip empty, repeats 0.
Song SongOf(const std::string& artist, const std::string& title, const std::string& file) {
  return {{"artist", artist},         {"title", title},           {"bpm", "124"},
          {"introprefix", ""},        {"introfade", "0"},         {"introstart", "00.10.000"},
          {"introend", "00.26.000"},  {"introbeatlist", ""},      {"introbass", "0"},
          {"introvocal", "0"},        {"intromelody", "0"},       {"introbeats", "1"},
          {"breakfade", "0"},         {"breakstart", "03.20.000"}, {"breakend", "03.36.000"},
          {"breakbeatlist", ""},      {"breakbass", "0"},         {"breakvocal", "0"},
          {"breakmelody", "0"},       {"breakbeats", "1"},        {"genre", ""},
          {"filename", file},         {"sleeve", ""},             {"year", "0"},
          {"label", ""},              {"catno", ""},              {"country", ""},
          {"breakmute", ""},          {"breakcontinue", ""},      {"introloopstart", ""},
          {"introloopend", ""},       {"breakloopstart", ""},     {"breakloopend", ""},
          {"introlooprepeat", "0"},   {"breaklooprepeat", "0"},   {"skipstart", ""},
          {"skipend", ""}};
}
