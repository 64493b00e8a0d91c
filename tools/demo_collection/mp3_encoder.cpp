#include "tools/demo_collection/mp3_encoder.h"

#include <algorithm>

#include "platform/os/files.h"
#include "platform/os/native_path.h"

namespace demo {

Mp3Encoder::Mp3Encoder(int max_parallel) : max_parallel_(std::max(1, max_parallel)) {}

Mp3Encoder::~Mp3Encoder() {
  std::string ignored;
  Finish(ignored);
}

bool Mp3Encoder::Available() { return os::FindProgram("lame").has_value(); }

// WaitOldest: waits for the oldest running encoder, removes its WAV file and
// keeps the first failure.
void Mp3Encoder::WaitOldest() {
  Job job = std::move(jobs_.front());
  jobs_.pop_front();
  const int code = job.child->Wait();
  os::RemoveFile(job.wav_path);
  if ((code != 0 || !os::IsFile(job.mp3_path)) && first_error_.empty()) {
    first_error_ = "lame could not encode " + job.mp3_path + " (exit code " + std::to_string(code) + ")";
  }
}

bool Mp3Encoder::Start(const std::string& wav_path, const std::string& mp3_path, const Mp3Tags& tags) {
  while (static_cast<int>(jobs_.size()) >= max_parallel_) WaitOldest();
  // 192 kbit/s constant rate; quality 5 keeps encoding fast at a sound that is
  // plenty for a demo. The LAME header (written by default) carries the delay
  // and padding for gapless decoding.
  std::vector<std::string> argv = {"lame", "--quiet", "--noreplaygain", "-q", "5", "-b", "192",
                                   "--add-id3v2"};
  auto tag = [&argv](const char* option, const std::string& value) {
    if (value.empty()) return;
    argv.push_back(option);
    argv.push_back(value);
  };
  tag("--ta", tags.artist);
  tag("--tt", tags.title);
  tag("--ty", tags.year);
  tag("--tg", tags.genre);
  tag("--tc", tags.comment);
  argv.push_back(os::NativePath(wav_path));
  argv.push_back(os::NativePath(mp3_path));

  Job job{std::make_unique<os::ChildProcess>(), wav_path, mp3_path};
  if (!job.child->Start(argv)) {
    os::RemoveFile(wav_path);
    if (first_error_.empty()) first_error_ = "lame could not be started for " + mp3_path;
    return false;
  }
  jobs_.push_back(std::move(job));
  return true;
}

bool Mp3Encoder::Finish(std::string& error) {
  while (!jobs_.empty()) WaitOldest();
  error = first_error_;
  return first_error_.empty();
}

}  // namespace demo
