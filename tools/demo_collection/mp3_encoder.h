// MP3 encoding of demo audio with the lame program, several files at a time.
// lame runs from an argument vector (no shell) and reads a temporary WAV file
// beside the target; its LAME header records the encoder delay and padding, so
// a gapless decoder gives back exactly the original frames and every marker
// keeps its place.
#pragma once
#include <deque>
#include <memory>
#include <string>

#include "platform/os/process.h"

namespace demo {

struct Mp3Tags {
  std::string artist;
  std::string title;
  std::string year;
  std::string genre;
  std::string comment;
};

class Mp3Encoder {
 public:
  // max_parallel: how many lame processes may run at once (at least 1).
  explicit Mp3Encoder(int max_parallel);
  ~Mp3Encoder();  // waits for every running encoder
  Mp3Encoder(const Mp3Encoder&) = delete;
  Mp3Encoder& operator=(const Mp3Encoder&) = delete;

  // Available: true when a lame program is found on PATH.
  static bool Available();

  // Start: begins encoding the WAV file `wav_path` into `mp3_path` (system
  // paths), first waiting for the oldest running encoder when `max_parallel`
  // run already. The WAV file is removed when its encoder has finished. False
  // when lame cannot be started (the WAV file is then removed too).
  bool Start(const std::string& wav_path, const std::string& mp3_path, const Mp3Tags& tags);

  // Finish: waits for every encoder; true when all of them ended successfully
  // and produced their file. Otherwise `error` names the first file that failed.
  bool Finish(std::string& error);

 private:
  struct Job {
    std::unique_ptr<os::ChildProcess> child;
    std::string wav_path;
    std::string mp3_path;
  };
  void WaitOldest();

  int max_parallel_;
  std::deque<Job> jobs_;
  std::string first_error_;
};

}  // namespace demo
