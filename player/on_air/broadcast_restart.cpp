#include "player/on_air/broadcast_restart.h"

#include <cassert>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "common/audio_library.h"
#include "platform/os/clock.h"
#include "player/on_air/broadcast.h"
#include "player/on_air/broadcast_restart_worker.h"
#include "player/program/player_state.h"
#include "player/settings/mix_settings.h"

namespace {

// After a failed quiet attempt, the status tick waits this long before the
// next one, so a server that is down is not asked twice a second.
constexpr int64_t kRetryPauseMs = 3000;

}  // namespace

BroadcastRestartWorker::~BroadcastRestartWorker() { Stop(); }

void BroadcastRestartWorker::Request(BroadcastRestartRequest request) {
  Supersede();
  std::lock_guard<std::mutex> lock(mu_);
  request.generation = generation_;
  queued_ = std::move(request);
  if (!thread_.joinable()) {
    quit_ = false;
    thread_ = std::thread([this] { Run(); });
    // The engine's own state, made after the player's record, ends before it
    // at exit; a hook registered now runs before that end and stops the
    // thread, in case the program ends without StopBroadcastRestarts.
    if (!stopsAtExit_) {
      stopsAtExit_ = true;
      (void)std::atexit(StopBroadcastRestarts);  // refused only without memory: the record's end stops it then
    }
  }
  cv_.notify_all();
}

bool BroadcastRestartWorker::Pending() {
  std::lock_guard<std::mutex> lock(mu_);
  return busy_ || queued_.has_value() || outcome_.has_value();
}

bool BroadcastRestartWorker::JustFailed() {
  std::lock_guard<std::mutex> lock(mu_);
  return lastFailureMs_ != 0 && os::SteadyMillis() - lastFailureMs_ < kRetryPauseMs;
}

std::optional<BroadcastOutcome> BroadcastRestartWorker::TakeOutcome() {
  std::lock_guard<std::mutex> lock(mu_);
  return std::exchange(outcome_, std::nullopt);
}

void BroadcastRestartWorker::Abandon() { Supersede(); }

void BroadcastRestartWorker::Stop() {
  Supersede();
  {
    std::lock_guard<std::mutex> lock(mu_);
    quit_ = true;
    cv_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void BroadcastRestartWorker::SetTitle(const std::string& title) {
  std::lock_guard<std::mutex> lock(mu_);
  title_ = title;
  ++titleSerial_;
}

// Supersede: whatever is queued or running now is for an older request; an
// encoder still connecting is stopped, which ends its wait for the server.
void BroadcastRestartWorker::Supersede() {
  uint32_t connecting = 0;
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++generation_;
    queued_.reset();
    outcome_.reset();
    connecting = std::exchange(connecting_, 0);
  }
  // A stop is refused only for an encoder already gone: the end it aims at.
  if (connecting != 0) (void)BASS_Encode_Stop(connecting);
}

void BroadcastRestartWorker::Run() {
  for (;;) {
    BroadcastRestartRequest request;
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

bool BroadcastRestartWorker::CurrentLocked(const BroadcastRestartRequest& request) const {
  return !quit_ && request.generation == generation_;
}

bool BroadcastRestartWorker::Current(const BroadcastRestartRequest& request) {
  std::lock_guard<std::mutex> lock(mu_);
  return CurrentLocked(request);
}

// Attempt: the encoder and its connection; published while still wanted,
// else stopped here, so an abandoned attempt leaves nothing behind.
void BroadcastRestartWorker::Attempt(const BroadcastRestartRequest& request) {
  // The encoder found dead is stopped here, not on the GUI thread: its
  // connection may wait for a server that stalls.
  // Refused only for an encoder already gone.
  if (request.replaced != 0) (void)BASS_Encode_Stop(request.replaced);
  uint32_t encoder = Current(request) ? StartBroadcastEncoderWith(request.mixer, request.command) : 0;
  const bool started = encoder != 0;
  bool wanted = false;
  if (started) {
    std::lock_guard<std::mutex> lock(mu_);
    wanted = CurrentLocked(request);
    if (wanted) connecting_ = encoder;
  }
  const int32_t connected = wanted ? ConnectBroadcastWith(encoder, request.settings) : 0;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (connecting_ == encoder) connecting_ = 0;
  }
  if (encoder != 0 && connected == 0) {
    // An encoder feeding no server would look alive to the status tick,
    // which then never tried again; and its program would run for nothing.
    (void)BASS_Encode_Stop(encoder);  // refused only for an encoder already gone
    encoder = 0;
  }
  bool published = false;
  {
    auto engine = LockEngine();
    std::lock_guard<std::mutex> lock(mu_);
    if (CurrentLocked(request) && MixerHandle == request.mixer) {
      EncoderHandle = encoder;
      CastConnected = connected;
      published = true;
      lastFailureMs_ = connected != 0 ? 0 : os::SteadyMillis();
      if (request.notify) {
        outcome_ = !started      ? BroadcastOutcome::kEncoderFailed
                   : connected ? BroadcastOutcome::kOnAir
                               : BroadcastOutcome::kConnectFailed;
      }
    }
  }
  if (!published) {
    if (encoder != 0) (void)BASS_Encode_Stop(encoder);  // refused only when already gone
    return;
  }
  if (request.notify) request.notify();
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
    // A title the server does not take is sent again with the next song.
    (void)BASS_Encode_CastSetTitle(encoder, title.c_str(), "");
    std::lock_guard<std::mutex> lock(mu_);
    if (serial == titleSerial_) return;
  }
}

namespace {

// The player's worker: this file's part of the player's state record
// (player_state.h).
BroadcastRestartWorker& Worker() { return Player.broadcastRestart; }

BroadcastRestartRequest RequestNow(uint32_t mixer) {
  assert(mixer != 0);
  BroadcastRestartRequest request;
  request.mixer = mixer;
  request.command = BroadcastCommand;
  request.settings = MixSettings;
  return request;
}

}  // namespace

void StartBroadcastQuietly(uint32_t mixer, uint32_t replaced) {
  BroadcastRestartRequest request = RequestNow(mixer);
  request.replaced = replaced;
  Worker().Request(std::move(request));
}

void StartBroadcastForOutcome(uint32_t mixer, std::function<void()> notify) {
  assert(notify);
  BroadcastRestartRequest request = RequestNow(mixer);
  request.notify = std::move(notify);
  Worker().Request(std::move(request));
}

std::optional<BroadcastOutcome> TakeBroadcastOutcome() { return Worker().TakeOutcome(); }

bool BroadcastRestartPending() { return Worker().Pending(); }

void RestartBroadcastIfDown(RestartPace pace) {
  if (MixSettings.Broadcast == 0) return;
  BroadcastRestartWorker& worker = Worker();
  if (worker.Pending()) return;
  if (pace == RestartPace::kUnlessJustFailed && worker.JustFailed()) return;
  // No attempt is under way, and only this thread requests one: the handles
  // read now stay what they are until the request below.
  uint32_t mixer = 0, encoder = 0;
  {
    auto lock = LockEngine();
    mixer = MixerHandle;
    encoder = EncoderHandle;
  }
  if (mixer == 0 || BASS_ChannelIsActive(mixer) != BASS_ACTIVE_PLAYING) return;
  if (BASS_Encode_IsActive(encoder) != BASS_ACTIVE_STOPPED) return;
  StartBroadcastQuietly(mixer, encoder);
}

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
  // A title the server does not take is sent again with the next song.
  (void)BASS_Encode_CastSetTitle(encoder, title.c_str(), "");
}
