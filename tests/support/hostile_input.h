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

#include "platform/gui/types.h"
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
  // Press: a click on the button `gadget`.
  void Press(int gadget) { Event(gadget, gui::kTypeLeftClick); }
  // Select: the user's choice of `row` (or item) in the list or combo `gadget`.
  void Select(int gadget, int row);
  // Choose: the button `gadget` pressed with the dialogs that follow
  // answered by `answers`, through the script file `script`.
  void Choose(int gadget, const std::vector<std::string>& answers, const std::filesystem::path& script);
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

// HostileRow: one row of an editor's table: the rows of its database
// table before the case (`Table` as the editor's test makes them), `run`,
// which starts the editor and acts through its loop, the boxes it must show
// (but the file dialogs), and whether the case saves (else the database must
// hold what it held).
template <typename Table>
struct HostileRow {
  std::string name;
  std::vector<Table> table;
  std::function<void()> run;
  std::vector<std::string> boxes;
  bool saves = false;
};

// LockedActions: what an editor does, through its loop, in the cases where
// another program's lock meets it: `start` starts it on a table of two rows
// (the first shown), `showSecond` chooses the second row, `save` presses
// "Save", `prepareNew` starts a new record that can be saved, `remove`
// presses the record list's "Delete"; `form` tells what the form holds and
// `listed` how many rows the list shows.
struct LockedActions {
  std::function<void()> start, showSecond, save, prepareNew, remove;
  std::function<std::string()> form;
  std::function<size_t()> listed;
};

// LockedDatabaseCases: the rows (name, what runs, the box it must show) in
// which another program holds the database at `database` locked: at
// start-up, when a row is chosen, at a save, at a new record's save, at a
// delete. Each waits for the lock once, says so, and changes nothing.
struct LockedCase {
  std::string name;
  std::function<void()> run;
  std::string box;
};
std::vector<LockedCase> LockedDatabaseCases(const std::string& database, const LockedActions& actions);

// HeldLimitMs: how long one action may hold the GUI thread in the hostile
// tables. It tells an action that waited on a hazard from one that is only
// slow: far above what any action takes on a loaded machine under a
// sanitizer (an editor waits EditorBusyWait for a lock by design), far below
// what a hazard holds it for (the 20 s a plain connection waits for a lock,
// the minute before PipeRescue frees a pipe's reader).
inline constexpr double kHeldLimitMs = 15000;
inline constexpr std::chrono::seconds kPipeRescueAfter{60};

// RunHostileRows: each row run and checked after `fresh` set up the program
// folder with its table (the editor not started): no action held the GUI
// thread for kHeldLimitMs or more (as `events` measured it), the dialog log
// `log` holds the row's boxes, and the database at `database` is unchanged
// unless the row saves.
void CheckHostileRow(const std::string& name, const std::function<void()>& fresh, const std::function<void()>& run,
                     const std::vector<std::string>& boxes, bool saves, EditorEvents& events,
                     const std::string& database, const std::filesystem::path& log);
template <typename Table>
void RunHostileRows(const std::vector<HostileRow<Table>>& rows,
                    const std::function<void(const std::vector<Table>&)>& fresh, EditorEvents& events,
                    const std::string& database, const std::filesystem::path& log) {
  for (const HostileRow<Table>& r : rows)
    CheckHostileRow(r.name, [&] { fresh(r.table); }, r.run, r.boxes, r.saves, events, database, log);
}

// FreshScratch: for the next case in the program folder `dir`: the windows
// and the dialog hook closed and opened again (the log `dir`/dialogs.log,
// no answers), the database file `database`, the settings file and the log
// removed, and the root folder `root` emptied.
void FreshScratch(const std::filesystem::path& dir, const std::string& database, const std::filesystem::path& root);

}  // namespace test_support
