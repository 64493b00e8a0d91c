/*
 * Implements the timing and hazard helpers that the editors' hostile-input tables run on.
 * EditorEvents posts a control event, times its fetch and handling through HeldMs, and keeps the
 * longest time. CheckHostileRow clears that maximum, snapshots the database with DatabaseText,
 * runs the row and compares the results. PipeRescue and DatabaseLock keep a hazard up for exactly
 * their own lifetime.
 */
#include "tests/support/hostile_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/gui/gui.h"
#include "tests/support/editor_fixture.h"

namespace test_support {

double HeldMs(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void EditorEvents::Held(const std::function<void()>& action) {
  longestMs_ = std::max(longestMs_, HeldMs(action));
}

void EditorEvents::Event(int gadget, int type) {
  gui::PostEvent(gui::kEventGadget, window_, gadget, type);
  // Only the fetch and the handling are timed, not the post. An ASSERT failure returns from this
  // lambda alone, so a missing event skips handle_ but its time is still recorded.
  Held([this] {
    ASSERT_EQ(gui::WaitEvent(1000), gui::kEventGadget);
    ASSERT_TRUE(handle_(gui::kEventGadget));
  });
}

void EditorEvents::Select(int gadget, int row) {
  // The state is set first, so that when the change event is handled the gadget already holds the
  // new row.
  gui::SetGadgetState(gadget, row);
  Event(gadget, gui::kTypeChange);
}

void EditorEvents::Choose(int gadget, const std::vector<std::string>& answers, const std::filesystem::path& script) {
  // The answers are written before the press because the dialogs open while the press is being
  // handled.
  AnswerDialogs(script, answers);
  Press(gadget);
}

std::vector<std::string> Boxes(const std::vector<std::string>& dialogs) {
  std::vector<std::string> out;
  for (const std::string& line : dialogs)
    if (line.rfind("open\t", 0) != 0) out.push_back(line);
  return out;
}

PipeRescue::PipeRescue(std::filesystem::path pipe, std::chrono::milliseconds after)
    : thread_([this, pipe = std::move(pipe), after] {
        const auto due = std::chrono::steady_clock::now() + after;
        while (!stop_.load()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (std::chrono::steady_clock::now() < due) continue;
          // Without a reader this fails at once (ENXIO) and is tried again.
          const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          if (fd >= 0) ::close(fd);
        }
      }) {}

PipeRescue::~PipeRescue() {
  stop_.store(true);
  thread_.join();
}

DatabaseLock::DatabaseLock(const std::string& path) {
  EXPECT_TRUE(db_.Open(path, os::DbOpenMode::kReadWrite)) << path;
  // BEGIN EXCLUSIVE takes SQLite's exclusive lock at once, keeping other connections from reading
  // or writing until the ROLLBACK in the destructor.
  EXPECT_TRUE(db_.Exec("BEGIN EXCLUSIVE")) << db_.ErrorText();
}

DatabaseLock::~DatabaseLock() { db_.Exec("ROLLBACK"); }

std::string DatabaseText(const std::string& path) {
  os::SqliteDb db;
  if (!db.Open(path, os::DbOpenMode::kReadOnly)) return "<no database>";
  std::vector<std::string> tables;
  os::SqliteStatement names;
  names.Prepare(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
  while (names.Step() == os::StepResult::kRow) tables.push_back(names.ColumnText(0));
  std::string text;
  for (const std::string& table : tables) {
    os::SqliteStatement rows;
    // Ordering tables by name and rows by rowid keeps the text stable between snapshots. A table
    // for which this statement does not prepare, such as one without a rowid, is left out.
    if (!rows.Prepare(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid")) continue;
    text += "[" + table + "]\n";
    while (rows.Step() == os::StepResult::kRow) {
      for (int c = 0; c < rows.ColumnCount(); ++c) {
        // Each value carries its storage class number, so the integer 1 and the text "1" give
        // different text.
        text += std::to_string(static_cast<int>(rows.ColumnStorageOf(c))) + ":" + rows.ColumnText(c) + "|";
      }
      text += "\n";
    }
  }
  return text;
}

std::vector<LockedCase> LockedDatabaseCases(const std::string& database, const LockedActions& a) {
  const std::string locked = "\\rThe database is locked by another program.\tcancel";
  return {
      {"locked at start-up",
       [database, a] {
         DatabaseLock lock(database);
         a.start();
         EXPECT_EQ(a.listed(), 0u);
       },
       "error\tError\tThe records could not be read." + locked},
      {"locked when a row is chosen",
       [database, a] {
         a.start();
         const std::string form = a.form();
         DatabaseLock lock(database);
         a.showSecond();
         EXPECT_EQ(a.form(), form);
       },
       "error\tError\tThe record could not be read." + locked},
      {"locked at save",
       [database, a] {
         a.start();
         DatabaseLock lock(database);
         a.save();
       },
       "error\tError\tRecord could not be updated" + locked},
      {"locked at a new record's save",
       [database, a] {
         a.start();
         a.prepareNew();
         DatabaseLock lock(database);
         a.save();
       },
       "error\tError\tRecord could not be inserted" + locked},
      {"locked at delete",
       [database, a] {
         a.start();
         DatabaseLock lock(database);
         a.remove();
         EXPECT_EQ(a.listed(), 2u);
       },
       "error\tError\tRecord could not be deleted" + locked},
  };
}

void CheckHostileRow(const std::string& name, const std::function<void()>& fresh, const std::function<void()>& run,
                     const std::vector<std::string>& boxes, bool saves, EditorEvents& events,
                     const std::string& database, const std::filesystem::path& log) {
  SCOPED_TRACE(name);
  fresh();
  events.Reset();
  // The snapshot is taken after fresh, so the comparison is against the table this row set up.
  const std::string before = DatabaseText(database);
  run();
  EXPECT_LT(events.LongestMs(), kHeldLimitMs) << "the GUI thread waited on a hazard";
  EXPECT_EQ(Boxes(DialogLogLines(log)), boxes);
  if (!saves) EXPECT_EQ(DatabaseText(database), before);
}

void FreshScratch(const std::filesystem::path& dir, const std::string& database, const std::filesystem::path& root) {
  CloseWindowsAndDialogHook();
  for (const std::filesystem::path& p : {std::filesystem::path(database), dir / "dialogs.log", dir / "data" / "settings.txt"})
    std::filesystem::remove(p);
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  LogDialogsTo(dir / "dialogs.log");
  AnswerDialogs(dir / "answers.txt", {});
}

}  // namespace test_support
