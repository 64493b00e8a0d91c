#include "platform/os/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/os/native_path.h"

extern char** environ;

namespace os {
namespace {

bool HasSeparator(std::string_view s) {
  return s.find('/') != std::string_view::npos || s.find('\\') != std::string_view::npos;
}

int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// posix_spawn attributes and file actions, released on scope exit.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Starts argv with the prepared setup. The child gets the default disposition
// of SIGPIPE and an empty signal mask whatever this process has set, so a
// program writing into a closed pipe behaves as it would from a terminal.
bool Spawn(const std::vector<std::string>& argv, SpawnSetup& setup, short extra_flags, pid_t* pid) {
  if (argv.empty() || argv[0].empty()) return false;
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawnattr_setflags(&setup.attr,
                           static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | extra_flags));

  const bool search = !HasSeparator(argv[0]);
  const std::string program = search ? argv[0] : NativePath(argv[0]);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  args.push_back(const_cast<char*>(program.c_str()));
  for (size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
  args.push_back(nullptr);

  const int rc = search ? posix_spawnp(pid, program.c_str(), &setup.actions, &setup.attr, args.data(), environ)
                        : posix_spawn(pid, program.c_str(), &setup.actions, &setup.attr, args.data(), environ);
  return rc == 0;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0) Wait();
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (pid_ > 0) return false;
  SpawnSetup setup;
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  auto close_all = [&] {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]})
      if (fd >= 0) ::close(fd);
  };

  if (options.input_pipe) {
    if (::pipe2(in_pipe, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_adddup2(&setup.actions, in_pipe[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (options.output == ChildOutput::kDiscard) {
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  } else {
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
      close_all();
      return false;
    }
    posix_spawn_file_actions_adddup2(&setup.actions, out_pipe[1], 1);
  }
  if (options.output == ChildOutput::kCaptureMerged)
    posix_spawn_file_actions_adddup2(&setup.actions, out_pipe[1], 2);
  else
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string folder = options.working_folder.empty() ? std::string() : NativePath(options.working_folder);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());

  pid_t pid = -1;
  if (!Spawn(argv, setup, 0, &pid)) {
    close_all();
    return false;
  }
  pid_ = pid;
  reaped_ = false;
  status_ = -1;
  output_.clear();
  // Our copies of the child's ends must go, or EOF would never arrive.
  if (in_pipe[0] >= 0) ::close(in_pipe[0]);
  if (out_pipe[1] >= 0) ::close(out_pipe[1]);
  input_fd_ = in_pipe[1];
  if (out_pipe[0] >= 0) {
    const int fd = out_pipe[0];
    std::function<void(std::string_view)> sink;
    if (options.output == ChildOutput::kStream)
      sink = options.on_output ? options.on_output : [](std::string_view) {};
    reader_ = std::thread([this, fd, sink = std::move(sink)] {
      char buf[16384];
      for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (sink)
          sink(std::string_view(buf, static_cast<size_t>(n)));
        else
          output_.append(buf, static_cast<size_t>(n));
      }
      ::close(fd);
    });
  }
  return true;
}

bool ChildProcess::Reap(bool block) {
  if (block) {
    // Wait for the end without reaping, so that the pid stays valid for a
    // concurrent Kill until the reaping below, which happens under the lock.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
  }
  std::lock_guard<std::mutex> lock(state_mutex_);
  if (reaped_) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;  // still running
  if (r == pid_) status_ = DecodeStatus(status);
  reaped_ = true;  // also when waitpid failed: there is nothing left to wait for
  return true;
}

bool ChildProcess::Running() {
  if (pid_ <= 0) return false;
  return !Reap(false);
}

bool ChildProcess::WriteInput(std::string_view data) {
  if (input_fd_ < 0) return false;
  // Block SIGPIPE for this thread while writing, and swallow one raised by a
  // closed pipe, so a dead child gives EPIPE here instead of ending the program.
  sigset_t pipe_set, old_set;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old_set);
  bool ok = true;
  while (!data.empty()) {
    const ssize_t n = ::write(input_fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  if (!ok && errno == EPIPE) {
    const struct timespec zero = {0, 0};
    while (sigtimedwait(&pipe_set, nullptr, &zero) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_set, nullptr);
  return ok;
}

void ChildProcess::CloseInput() {
  if (input_fd_ >= 0) ::close(input_fd_);
  input_fd_ = -1;
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  CloseInput();
  while (!Reap(true)) {
  }
  // The child is gone; its pipe reaches EOF unless a grandchild still holds it,
  // in which case we wait for that one too, as its output is part of the result.
  if (reader_.joinable()) reader_.join();
  std::lock_guard<std::mutex> lock(state_mutex_);
  return status_;
}

void ChildProcess::Kill() {
  if (pid_ <= 0) return;
  // Under the lock the child is either not yet reaped (the pid is still ours)
  // or reaped (the pid may belong to someone else now and must not be signalled).
  std::lock_guard<std::mutex> lock(state_mutex_);
  if (!reaped_) ::kill(pid_, SIGTERM);
}

ProcessResult RunProcess(const std::vector<std::string>& argv, ChildOutput output) {
  ProcessResult result;
  ChildProcess child;
  ProcessOptions options;
  options.output = output;
  if (!child.Start(argv, options)) return result;
  result.started = true;
  result.exit_code = child.Wait();
  result.output = child.Output();
  return result;
}

bool StartDetached(const std::vector<std::string>& argv) {
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (!Spawn(argv, setup, POSIX_SPAWN_SETSID, &pid)) return false;
  std::thread([pid] {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::optional<std::string> FindProgram(std::string_view name) {
  if (name.empty()) return std::nullopt;
  if (HasSeparator(name)) {
    std::string native = NativePath(name);
    if (IsExecutableFile(native)) return native;
    return std::nullopt;
  }
  const char* path_env = std::getenv("PATH");
  const std::string_view path = path_env ? path_env : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t colon = path.find(':', start);
    std::string folder(path.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (folder.empty()) folder = ".";
    std::string candidate = folder + (folder.back() == '/' ? "" : "/") + std::string(name);
    if (IsExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return std::nullopt;
}

bool OpenWebPage(std::string_view url) {
  const bool web = url.substr(0, 7) == "http://" || url.substr(0, 8) == "https://";
  if (!web) return false;
  return StartDetached({"xdg-open", std::string(url)});
}

}  // namespace os
