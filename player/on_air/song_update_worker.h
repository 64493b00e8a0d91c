// The song-update worker: its request slot and the one thread that sends it.
// Only song_update.cpp reads or writes one; the type stands apart so that the
// player's state record can hold the player's worker.
#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// SongUpdateWorker: its thread is started by the first request and never
// ended, so the program can end while a request still waits for a server.
// That thread is detached and holds its own share of the worker, which thus
// outlives every other owner: always made by std::make_shared.
class SongUpdateWorker : public std::enable_shared_from_this<SongUpdateWorker> {
 public:
  // Request: `address` replaces any request still waiting. Never blocks.
  void Request(std::string address);
  // Settled: no request is waiting or in flight.
  bool Settled();

 private:
  void Run();

  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<std::string> waiting_;
  bool busy_ = false;
  bool thread_started_ = false;
};
