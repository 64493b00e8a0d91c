#include "tests/support/hostile_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/gui/gui.h"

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
  Held([this] {
    ASSERT_EQ(gui::WaitEvent(1000), gui::kEventGadget);
    ASSERT_TRUE(handle_(gui::kEventGadget));
  });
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
    if (!rows.Prepare(db, "SELECT * FROM \"" + table + "\" ORDER BY rowid")) continue;
    text += "[" + table + "]\n";
    while (rows.Step() == os::StepResult::kRow) {
      for (int c = 0; c < rows.ColumnCount(); ++c) {
        text += std::to_string(static_cast<int>(rows.ColumnTypeOf(c))) + ":" + rows.ColumnText(c) + "|";
      }
      text += "\n";
    }
  }
  return text;
}

}  // namespace test_support
