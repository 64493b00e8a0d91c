// HeldPreparation: the deck preparation held back on its thread through its
// test hook (SetDeckPreparationHold), for tests that meet a preparation half
// done or one that ends late. Header only: the support library itself does
// not link the player.
#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "player/mix/deck_preparation.h"

// Every deck preparation waits at its start until Release (or ReleaseWhen's
// condition) lets it go; `atRelease` runs on the preparation thread just
// after, before the preparation does its work. Once released, the ones that
// follow are not held.
class HeldPreparation {
 public:
  explicit HeldPreparation(std::function<void()> atRelease = {}) : atRelease_(std::move(atRelease)) {
    SetDeckPreparationHold([this] { Hold(); });
  }
  ~HeldPreparation() {
    Release();
    if (releaser_.joinable()) releaser_.join();
    WaitForDeckPreparation();
    SetDeckPreparationHold({});
  }
  HeldPreparation(const HeldPreparation&) = delete;
  HeldPreparation& operator=(const HeldPreparation&) = delete;

  // WaitUntilHeld: a preparation has reached the hold (`limit` at most: the
  // minute is far more than a loaded machine needs to get there).
  bool WaitUntilHeld(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> lock(m_);
    return cv_.wait_for(lock, limit, [this] { return held_; });
  }

  void Release() {
    std::lock_guard<std::mutex> lock(m_);
    released_ = true;
    cv_.notify_all();
  }

  // ReleaseWhen: from a thread of its own (the GUI thread may be waiting for
  // the preparation then), lets the preparation go once `ready()` holds,
  // looking every 10 ms, at the latest after 20 s.
  void ReleaseWhen(std::function<bool()> ready) {
    releaser_ = std::thread([this, ready = std::move(ready)] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!ready() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      Release();
    });
  }

 private:
  void Hold() {
    {
      std::unique_lock<std::mutex> lock(m_);
      held_ = true;
      cv_.notify_all();
      // Never for ever: a test that fails must still end.
      cv_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
    }
    if (atRelease_) atRelease_();
  }

  std::function<void()> atRelease_;
  std::mutex m_;
  std::condition_variable cv_;
  bool held_ = false;
  bool released_ = false;
  std::thread releaser_;
};
