// Child processes, always started from an argument vector: no shell ever sees
// the arguments, so spaces, quotes, '$' or ';' inside them are plain bytes.
// A child's output is either discarded or read; it is never left to fill a pipe.
#pragma once
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace os {

enum class ChildOutput {
  kDiscard,        // stdout and stderr go to /dev/null
  kCapture,        // stdout is read into memory, stderr goes to /dev/null
  kCaptureMerged,  // stdout and stderr are both read into the same buffer
  kStream,         // stdout is handed to ProcessOptions::on_output as it arrives, stderr to /dev/null
};

struct ProcessOptions {
  // Give the child a pipe on its standard input (WriteInput, CloseInput);
  // otherwise it reads /dev/null.
  bool input_pipe = false;
  ChildOutput output = ChildOutput::kDiscard;
  // kStream: called on the process's reader thread with each piece of output
  // until the child's end; it must not wait for the child's input to drain.
  std::function<void(std::string_view)> on_output;
  // The child's working folder (a system path); empty: this process's own.
  std::string working_folder;
};

// ChildProcess: one started program. argv[0] is the program: a name without a
// separator is searched on PATH, anything else is a system path and is mapped
// with NativePath. The other arguments are passed unchanged.
//
// Threads: Running, Kill and Wait may be called from different threads at
// once (a status check while another thread stops the child). The input pipe
// belongs to one thread: WriteInput and CloseInput are not called concurrently
// with each other or with Wait. Start, Output and destruction are not
// concurrent with anything. Destroying the object closes the input pipe and
// waits for the child to end (so an encoder finishes its file); call Kill
// first for a child that would not end on its own.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Start: starts the program; false when argv is empty, the program cannot be
  // found or executed, its working folder cannot be entered, or this object
  // already holds a child.
  bool Start(const std::vector<std::string>& argv, const ProcessOptions& options = {});

  // Running: true while the child has been started and has not yet ended.
  // Never blocks; an ended child is reaped here and its status kept for Wait.
  bool Running();

  // WriteInput: writes all of `data` to the child's standard input, blocking
  // while the pipe is full. False when there is no input pipe or the child has
  // closed its end (the broken pipe never raises SIGPIPE in this process).
  bool WriteInput(std::string_view data);

  // CloseInput: closes the input pipe, which tells the child that input ended.
  void CloseInput();

  // Wait: closes the input pipe, waits for the child to end and for its output
  // to be read, and returns its exit code; 128 + the signal number when a
  // signal ended it; -1 when no child was started.
  int Wait();

  // Kill: sends SIGTERM to a child that is still running. Wait must follow.
  void Kill();

  // Output: what the child wrote (kCapture, kCaptureMerged); complete after Wait.
  const std::string& Output() const { return output_; }

  pid_t Pid() const { return pid_; }

 private:
  // Reaps the child if it has ended; with `block`, waits for that first.
  // Returns true once the child is reaped (by this or an earlier call).
  bool Reap(bool block);

  pid_t pid_ = -1;
  std::mutex state_mutex_;  // guards reaped_ and status_, and orders reaping against Kill
  bool reaped_ = false;
  int status_ = -1;
  int input_fd_ = -1;
  std::thread reader_;  // drains the output pipe while the child runs
  std::string output_;
};

struct ProcessResult {
  bool started = false;  // false: the program could not be started at all
  int exit_code = -1;    // as ChildProcess::Wait
  std::string output;    // captured output, when asked for
};

// RunProcess: starts the program with standard input from /dev/null, waits for
// it to end and returns its exit code and, when asked, its output.
ProcessResult RunProcess(const std::vector<std::string>& argv, ChildOutput output = ChildOutput::kDiscard);

// StartDetached: starts the program in a session of its own with all standard
// streams on /dev/null and returns at once without waiting for it. The ended
// child is reaped in the background, so it never lingers as a zombie. False
// when it could not be started.
bool StartDetached(const std::vector<std::string>& argv);

// FindProgram: the native path of the first executable regular file named
// `name` in the folders of PATH (an empty PATH entry is the current folder),
// or nullopt. A name with a separator is checked as it is, without a search.
std::optional<std::string> FindProgram(std::string_view name);

// OpenWebPage: hands an http or https address to the desktop's opener
// (xdg-open) as one argument and returns at once, without waiting for a
// browser and without a shell. False for any other address or when the opener
// cannot be started; what the browser then does is not reported.
bool OpenWebPage(std::string_view url);

}  // namespace os
