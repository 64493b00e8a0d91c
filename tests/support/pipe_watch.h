// A call that must not wait on a named pipe, run with a watch that frees it
// late when it does: the test then fails instead of hanging for ever.
// Header only, so that the platform tests use it without the GUI.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

namespace test_support {

// MakePipe: a named pipe at `path` (anything there before is removed).
inline bool MakePipe(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return ::mkfifo(path.c_str(), 0600) == 0;
}

// EndsWithoutThePipe: runs `call` on the calling thread and tells whether it
// returned within `bound` without the pipe at `pipe` being freed. Past
// `bound` a watch thread keeps opening the pipe's other end (both ends at
// once, so that a reader and a writer waiting in open both go on), takes what
// was written, writes a few zero bytes (for a reader that holds a writing end
// itself, and so never sees the end of the data) and closes it again, until
// `call` returns: a call that waits on the pipe then ends, and this returns
// false.
inline bool EndsWithoutThePipe(const std::filesystem::path& pipe, const std::function<void()>& call,
                               std::chrono::seconds bound = std::chrono::seconds(60)) {
  std::atomic<bool> done{false};
  std::atomic<bool> freed{false};
  std::thread watch([&] {
    const auto due = std::chrono::steady_clock::now() + bound;
    while (!done.load() && std::chrono::steady_clock::now() < due) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done.load()) return;
    freed.store(true);
    // A writer freed late may write after the watch has closed its end.
    std::signal(SIGPIPE, SIG_IGN);
    while (!done.load()) {
      const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
      std::array<char, 4096> bytes{};
      while (fd >= 0 && ::read(fd, bytes.data(), bytes.size()) > 0) {
      }
      bytes.fill(0);
      // A full pipe takes nothing; the next round empties it.
      if (fd >= 0 && ::write(fd, bytes.data(), bytes.size()) < 0) bytes[0] = 0;
      for (int i = 0; i < 10 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (fd >= 0) ::close(fd);  // a reader sees the end of the data
    }
  });
  call();
  done.store(true);
  watch.join();
  return !freed.load();
}

}  // namespace test_support
