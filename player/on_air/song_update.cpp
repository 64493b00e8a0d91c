#include "player/on_air/song_update.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/os/http_get.h"

namespace {

// The one worker: started with the first request and never ended, so the
// program can end while a request still waits for a server.
class SongUpdateWorker {
 public:
  void Request(std::string address) {
    std::lock_guard<std::mutex> lock(mu_);
    waiting_ = std::move(address);
    if (!thread_started_) {
      thread_started_ = true;
      std::thread([this] { Run(); }).detach();
    }
    cv_.notify_all();
  }

  bool Settled() {
    std::lock_guard<std::mutex> lock(mu_);
    return !waiting_ && !busy_;
  }

 private:
  void Run() {
    os::HttpOptions options;
    options.connect_timeout_ms = 10000;
    options.total_timeout_ms = 10000;
    options.max_redirects = 5;
    options.max_body_bytes = 1u << 20;
    options.user_agent = kSongUpdateUserAgent;
    for (;;) {
      std::string address;
      {
        std::unique_lock<std::mutex> lock(mu_);
        busy_ = false;
        cv_.wait(lock, [&] { return waiting_.has_value(); });
        address = std::move(*waiting_);
        waiting_.reset();
        busy_ = true;
      }
      // The answer, or why there was none, is of no use to anybody here.
      (void)os::HttpGet(address, options);
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<std::string> waiting_;
  bool busy_ = false;
  bool thread_started_ = false;
};

SongUpdateWorker& Worker() {
  static auto* worker = new SongUpdateWorker;
  return *worker;
}

}  // namespace

void RequestSongUpdate(std::string address) { Worker().Request(std::move(address)); }

bool SongUpdatesSettled() { return Worker().Settled(); }
