/*
 * Builds a scratch program folder for each jingles test: SetUp writes config.txt naming the
 * jingles root, starts the audio core, logs dialogs and empties the answer script. The helpers
 * then make WAV files and database rows, start the editor without audio, and read back the stored
 * table, the list and the gadgets. Every helper works on the paths SetUp sets, so it must run
 * first.
 */
#include "jingles_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "common/app_folder.h"
#include "common/audio_library.h"
#include "jingles/jingle_list.h"
#include "jingles/jingles_startup.h"
#include "jingles/jingles_table.h"
#include "jingles/jingles_window.h"
#include "platform/gui/gui.h"
#include "platform/os/native_path.h"
#include "platform/os/sqlite_db.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/editor_fixture.h"

namespace fs = std::filesystem;

void JinglesTest::SetUp() {
  ASSERT_TRUE(test_support::CoreEngineReady(LibraryProgram::Jingles)) << "the audio engine did not start";
  dir_ = test_support::TestFolder("jingles");
  jingles_ = dir_ / "jingles";
  fs::create_directories(jingles_);
  fs::create_directories(dir_ / "data");
  // The trailing separator lets tests build paths by appending a name, as in root_ + "b.wav".
  app_ = ToBackslashes(dir_.string() + "/");
  root_ = ToBackslashes(jingles_.string() + "/");
  database_ = (dir_ / "data" / "jingles.sqlite").string();
  // Lines end in "\r\n"; JinglesPath is the native jingles folder.
  std::ofstream(dir_ / "data" / "config.txt") << "MusicPath: " << dir_.string() << "\r\nJinglesPath: "
                                              << jingles_.string() << "\r\n";
  test_support::LogDialogsTo(dir_ / "dialogs.log");
  Answers({});
}

void JinglesTest::TearDown() {
  jingles::CloseJingles(jingles::AudioStart::kSkip);
  test_support::CloseWindowsAndDialogHook();
}

bool JinglesTest::Start() {
  return jingles::StartJingles(app_, jingles::AudioStart::kSkip) == jingles::StartOutcome::kRunning;
}

std::string JinglesTest::Wav(const std::string& rel, double seconds, int rate, int channels) {
  const fs::path file = jingles_ / rel;
  fs::create_directories(file.parent_path());
  // The frame count is truncated: 2.0 seconds at 44100 gives 88200 frames.
  const auto frames = static_cast<std::int64_t>(seconds * rate);
  // A failed write is only an EXPECT, so the path is still returned and the test goes on.
  EXPECT_TRUE(audio_test::WriteAudio(file.string(), audio_test::Tone(440.0, rate, frames, 0.5f), rate, 0, channels));
  return os::SystemPath(file.string());
}

void JinglesTest::AddJingles(const std::vector<Jingle>& rows) {
  // The database is created only when missing, so later calls append rows and AUTOINCREMENT ids
  // keep counting.
  if (!fs::exists(database_)) {
    ASSERT_TRUE(CreateJinglesDatabase(database_));
  }
  os::SqliteDb db;
  ASSERT_TRUE(db.Open(database_, os::DbOpenMode::kReadWrite));
  for (const auto& [file, cont] : rows) {
    os::SqliteStatement st;
    ASSERT_TRUE(st.Prepare(db, "INSERT INTO jingles (filename, continue) VALUES (?1, ?2)"));
    st.BindText(1, file);
    st.BindText(2, cont);
    ASSERT_EQ(st.Step(), os::StepResult::kDone) << db.ErrorText();
    const std::string rel = test_support::NativeRelative(file);
    // A row whose relative path is empty gets no file, and an existing file is kept, so a longer
    // WAV made earlier is not replaced by the one-second default.
    if (!rel.empty() && !fs::exists(jingles_ / rel)) Wav(rel, 1.0);
  }
}

void JinglesTest::Answers(const std::vector<std::string>& answers) {
  test_support::AnswerDialogs(dir_ / "answers.txt", answers);
}

std::vector<std::string> JinglesTest::Dialogs() const {
  return test_support::DialogLogLines(dir_ / "dialogs.log");
}

std::vector<std::string> JinglesTest::StoredRows() const {
  std::vector<std::string> out;
  os::SqliteDb db;
  // The table is opened read-only on each call; if opening or preparing fails, the result is an
  // empty list.
  if (!db.Open(database_, os::DbOpenMode::kReadOnly)) return out;
  os::SqliteStatement st;
  if (!st.Prepare(db, "SELECT id, filename, continue FROM jingles ORDER BY id")) return out;
  while (st.Step() == os::StepResult::kRow)
    out.push_back(st.ColumnText(0) + "|" + st.ColumnText(1) + "|" + st.ColumnText(2));
  return out;
}

std::vector<std::string> JinglesTest::ListRows() const {
  std::vector<std::string> out;
  const int rows = gui::CountGadgetItems(jingles::kJingleList);
  for (int r = 0; r < rows; ++r)
    out.push_back(gui::GetGadgetItemText(jingles::kJingleList, r, 0) + "|" +
                  gui::GetGadgetItemText(jingles::kJingleList, r, 1));
  return out;
}

// This calls the list's change handler directly, with no posted event or event loop.
void JinglesTest::UserSelects(int row) {
  gui::SetGadgetState(jingles::kJingleList, row);
  jingles::OnJingleListChange(gui::kTypeChange);
}

std::string JinglesTest::Text(int gadget) const { return gui::GetGadgetText(gadget); }
bool JinglesTest::Enabled(int gadget) const { return !gui::IsGadgetDisabled(gadget); }
