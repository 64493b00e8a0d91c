// The broadcast worker: its queue, the attempt it runs and what the attempts
// leave for the GUI thread. Only broadcast_restart.cpp reads or writes one;
// the type stands apart so that the player's state record can hold the
// player's worker.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "player/on_air/broadcast_outcome.h"
#include "player/settings/mix_settings_record.h"

struct BroadcastRestartRequest {
  uint32_t mixer = 0;
  uint32_t replaced = 0;
  std::string command;
  MixSettingsRecord settings;
  std::function<void()> notify;  // set for a new mix's attempt, which keeps its outcome
  uint64_t generation = 0;
};

// BroadcastRestartWorker: its fields are guarded by mu_; when both are held,
// the engine lock is taken before mu_. Its thread publishes into the player's
// mix record under the engine lock, so the worker must end before that record
// and that lock; Stop, which its end also runs, joins the thread.
class BroadcastRestartWorker {
 public:
  BroadcastRestartWorker() = default;
  BroadcastRestartWorker(const BroadcastRestartWorker&) = delete;
  BroadcastRestartWorker& operator=(const BroadcastRestartWorker&) = delete;
  ~BroadcastRestartWorker();

  void Request(BroadcastRestartRequest request);
  bool Pending();
  bool JustFailed();
  std::optional<BroadcastOutcome> TakeOutcome();
  void Abandon();
  void Stop();
  void SetTitle(const std::string& title);

 private:
  void Supersede();
  void Run();
  bool CurrentLocked(const BroadcastRestartRequest& request) const;
  bool Current(const BroadcastRestartRequest& request);
  void Attempt(const BroadcastRestartRequest& request);

  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<BroadcastRestartRequest> queued_;
  bool busy_ = false;
  bool quit_ = false;
  uint64_t generation_ = 0;
  uint32_t connecting_ = 0;  // the encoder of the attempt waiting for its server
  std::optional<BroadcastOutcome> outcome_;
  int64_t lastFailureMs_ = 0;  // when the last published attempt failed; 0 after a success
  std::string title_;
  uint64_t titleSerial_ = 0;
  std::thread thread_;  // started by the first request, joined by Stop; GUI thread
  bool stopsAtExit_ = false;  // Stop is registered to run at exit; GUI thread
};
