// The play logs' state: the current pair of files, the seams the tests set
// and the writer thread that touches the disk. Only play_log.cpp reads or
// writes it; the types stand apart so that the player's state record can hold
// them.
#pragma once
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// PlayLogClock: the wall clock a log line is stamped with, in seconds since
// the epoch; formatted in the local time zone.
using PlayLogClock = std::function<std::time_t()>;

// One step of the writer, done in order.
struct PlayLogOp {
  enum class Kind { kFolder, kEmptyFile, kAppend } kind;
  std::string path;
  std::string data;
};

// PlayLogWriter: the thread that touches the disk for the logs. Started with
// the first step handed to it; its end writes what is still queued and joins
// it.
class PlayLogWriter {
 public:
  PlayLogWriter() = default;
  PlayLogWriter(const PlayLogWriter&) = delete;
  PlayLogWriter& operator=(const PlayLogWriter&) = delete;
  ~PlayLogWriter();

  void Push(PlayLogOp op);
  // Flush: returns once the queue is empty and no step runs.
  void Flush();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<PlayLogOp> queue_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

// Any player thread. `lock` guards the current pair and the seams; lock
// order: EngineMutex, then `lock`, then the writer's own.
struct PlayLogRecord {
  std::mutex lock;
  std::string date;     // "%yyyy-%mm-%dd" of the current pair; "" before the first
  std::string time;     // "hh-ii-ss" at which the current pair started
  PlayLogClock clock;   // empty: the system clock
  std::string folder;   // empty: AppFolder()
  PlayLogWriter writer;
};
