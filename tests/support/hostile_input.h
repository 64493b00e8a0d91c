// What the editors' hostile-input tables share: how long an action held the
// GUI thread, a named pipe whose blocked reader is freed late (so that a test
// that would hang for ever fails instead), another program's lock on a
// database, and a database's whole content to compare.
#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os/sqlite_db.h"

namespace test_support {

// HeldMs: runs `action` on the calling (GUI) thread and tells how long it
// held the thread, in milliseconds.
double HeldMs(const std::function<void()>& action);

// EditorEvents: the control events of an editor's window as the user's
// actions raise them, each fetched and handled by the editor's loop body
// (`handle`, called with the fetched event), and the longest time that one
// action held the GUI thread.
class EditorEvents {
 public:
  EditorEvents(int window, std::function<bool(int)> handle) : window_(window), handle_(std::move(handle)) {}
  // Held: runs `action`, counted as one.
  void Held(const std::function<void()>& action);
  // Event: the control event `type` of `gadget` queued, fetched and handled.
  void Event(int gadget, int type);
  double LongestMs() const { return longestMs_; }
  void Reset() { longestMs_ = 0; }

 private:
  int window_;
  std::function<bool(int)> handle_;
  double longestMs_ = 0;
};

// Boxes: the lines of a dialog log but those of the file dialogs.
std::vector<std::string> Boxes(const std::vector<std::string>& dialogs);

// PipeRescue: while it lives, the named pipe at `pipe` is opened for writing
// and closed again once `after` has passed, whenever a reader waits in
// opening it: that reader's open then returns and it reads the end of the
// data, instead of waiting for ever.
class PipeRescue {
 public:
  PipeRescue(std::filesystem::path pipe, std::chrono::milliseconds after);
  ~PipeRescue();
  PipeRescue(const PipeRescue&) = delete;
  PipeRescue& operator=(const PipeRescue&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// DatabaseLock: another program's connection to the database file at
// `path` holding an exclusive lock (no reading, no writing) while it lives.
class DatabaseLock {
 public:
  explicit DatabaseLock(const std::string& path);
  ~DatabaseLock();
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  os::SqliteDb db_;
};

// DatabaseText: every row of every table of the database file at `path`,
// each value with its storage class, as one text to compare.
std::string DatabaseText(const std::string& path);

}  // namespace test_support
