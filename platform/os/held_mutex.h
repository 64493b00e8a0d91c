// A mutex that knows which thread holds it, so that "this lock is held" and
// "this lock is not held" can be asserted where a routine relies on either.
#pragma once
#include <atomic>
#include <mutex>
#include <thread>

namespace os {

// HeldMutex: `Base` (std::mutex or std::recursive_mutex) plus its holder.
// The holder is written only by the thread that holds the lock (on its first
// lock and its last unlock), so a thread that reads its own id there holds
// it; another thread's id or none means it does not. Relaxed order is enough
// for that question, and keeps the lock as cheap as the bare mutex plus two
// stores. The depth is touched only with the lock held.
template <class Base>
class HeldMutex {
 public:
  void lock() {
    base_.lock();
    Took();
  }
  bool try_lock() {
    if (!base_.try_lock()) return false;
    Took();
    return true;
  }
  void unlock() {
    if (--depth_ == 0) holder_.store(std::thread::id(), std::memory_order_relaxed);
    base_.unlock();
  }
  // HeldByThisThread: whether the calling thread holds the lock.
  bool HeldByThisThread() const { return holder_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

 private:
  void Took() {
    if (depth_++ == 0) holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }

  static_assert(std::atomic<std::thread::id>::is_always_lock_free, "the holder must cost no lock of its own");
  Base base_;
  std::atomic<std::thread::id> holder_{};
  int depth_ = 0;
};

}  // namespace os
