/*
 * Sends each song-update GET on a worker thread. Request puts the newest address into a single
 * waiting slot, overwriting any address the thread has not yet taken, and wakes the thread. The
 * thread is started once and detached. It holds its own shared_ptr to the worker, so the worker
 * outlives Player.songUpdate. Run takes the slot and marks itself busy while the GET runs. Settled
 * reads both under the same mutex.
 */
#include "player/on_air/song_update.h"

#include <mutex>
#include <thread>
#include <utility>

#include "platform/os/http_get.h"
#include "player/on_air/song_update_worker.h"
#include "player/program/player_state.h"

void SongUpdateWorker::Request(std::string address) {
  std::lock_guard<std::mutex> lock(mu_);
  waiting_ = std::move(address);
  if (!thread_started_) {
    thread_started_ = true;
    // Only the first Request starts the thread, and thread_started_ is set under mu_, so two
    // threads can never both start one.
    std::thread([self = shared_from_this()] { self->Run(); }).detach();
  }
  cv_.notify_all();
}

bool SongUpdateWorker::Settled() {
  std::lock_guard<std::mutex> lock(mu_);
  return !waiting_ && !busy_;
}

void SongUpdateWorker::Run() {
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
      // busy_ is cleared only here, after the previous GET has returned. Taking the address and
      // setting busy_ happen in one locked step, so Settled never sees a moment with neither a
      // waiting address nor busy_.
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

void RequestSongUpdate(std::string address) { Player.songUpdate->Request(std::move(address)); }

bool SongUpdatesSettled() { return Player.songUpdate->Settled(); }
