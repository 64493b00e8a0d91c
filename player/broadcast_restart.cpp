#include "player/broadcast_restart.h"

#include <cassert>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "common/audio_library.h"
#include "player/broadcast.h"
#include "player/mix_settings.h"
#include "player/player_state.h"

namespace {

struct RestartRequest {
  uint32_t mixer = 0;
  std::string command;
  MixSettingsRecord settings;
  uint64_t generation = 0;
};

// The one worker. Its fields are guarded by mu_; when both are held, the
// engine lock is taken before mu_.
class RestartWorker {
 public:
  ~RestartWorker() { Stop(); }

  void Request(RestartRequest request) {
    std::lock_guard<std::mutex> lock(mu_);
    ++generation_;  // whatever runs now is for an older request
    request.generation = generation_;
    queued_ = std::move(request);
    if (!thread_.joinable()) {
      quit_ = false;
      thread_ = std::thread([this] { Run(); });
    }
    cv_.notify_all();
  }

  bool Pending() {
    std::lock_guard<std::mutex> lock(mu_);
    return busy_ || queued_.has_value();
  }

  void Abandon() {
    std::lock_guard<std::mutex> lock(mu_);
    ++generation_;
    queued_.reset();
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      ++generation_;
      queued_.reset();
      quit_ = true;
      cv_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

  void SetTitle(const std::string& title) {
    std::lock_guard<std::mutex> lock(mu_);
    title_ = title;
    ++titleSerial_;
  }

 private:
  void Run() {
    for (;;) {
      RestartRequest request;
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return quit_ || queued_.has_value(); });
        if (quit_) return;
        request = std::move(*queued_);
        queued_.reset();
        busy_ = true;
      }
      Attempt(request);
      std::lock_guard<std::mutex> lock(mu_);
      busy_ = false;
    }
  }

  bool Current(const RestartRequest& request) {
    std::lock_guard<std::mutex> lock(mu_);
    return !quit_ && request.generation == generation_;
  }

  // Attempt: the encoder and its connection; published while still wanted,
  // else stopped here, so an abandoned attempt leaves nothing behind.
  void Attempt(const RestartRequest& request) {
    uint32_t encoder = Current(request) ? StartBroadcastEncoderWith(request.mixer, request.command) : 0;
    const int32_t connected =
        encoder != 0 && Current(request) ? ConnectBroadcastWith(encoder, request.settings) : 0;
    if (encoder != 0 && connected == 0) {
      // An encoder feeding no server would look alive to the status tick,
      // which then never tried again.
      BASS_Encode_Stop(encoder);
      encoder = 0;
    }
    bool published = false;
    {
      auto engine = LockEngine();
      if (Current(request) && MixerHandle == request.mixer) {
        EncoderHandle = encoder;
        CastConnected = connected;
        published = true;
      }
    }
    if (!published) {
      if (encoder != 0) BASS_Encode_Stop(encoder);
      return;
    }
    if (connected == 0) return;
    // A title sent while this attempt connected went to the old encoder; the
    // newest one is sent again until none newer came in meanwhile.
    for (;;) {
      std::string title;
      uint64_t serial = 0;
      {
        std::lock_guard<std::mutex> lock(mu_);
        title = title_;
        serial = titleSerial_;
      }
      if (serial == 0) return;
      BASS_Encode_CastSetTitle(encoder, title.c_str(), "");
      std::lock_guard<std::mutex> lock(mu_);
      if (serial == titleSerial_) return;
    }
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<RestartRequest> queued_;
  bool busy_ = false;
  bool quit_ = false;
  uint64_t generation_ = 0;
  std::string title_;
  uint64_t titleSerial_ = 0;
  std::thread thread_;  // started by the first request, joined by Stop; GUI thread
};

RestartWorker& Worker() {
  static RestartWorker worker;
  return worker;
}

}  // namespace

void StartBroadcastQuietly(uint32_t mixer) {
  assert(mixer != 0);
  RestartRequest request;
  request.mixer = mixer;
  request.command = BroadcastCommand;
  request.settings = MixSettings;
  Worker().Request(std::move(request));
}

bool BroadcastRestartPending() { return Worker().Pending(); }

void AbandonBroadcastRestart() { Worker().Abandon(); }

void StopBroadcastRestarts() { Worker().Stop(); }

void SendCastTitle(const std::string& title) {
  // Remembered before EncoderHandle is read: an attempt that publishes after
  // this read sends the title itself.
  Worker().SetTitle(title);
  uint32_t encoder = 0;
  {
    auto lock = LockEngine();
    encoder = EncoderHandle;
  }
  BASS_Encode_CastSetTitle(encoder, title.c_str(), "");
}
