// Command-line encoders: a program started on a channel, fed the channel's
// output as 16-bit little-endian stereo PCM on its standard input.
//
// Threads of one encoder:
//  - the feeding thread (the mixing thread for a playing channel, the puller
//    of a decoding one) queues samples; on the mixing thread it never waits:
//    a full queue drops its oldest audio instead, and the loss is counted;
//  - the writer thread empties the queue into the program's input, closes the
//    input once the encoder is closing and the queue is empty, and waits for
//    the program to end;
//  - the process's reader thread hands the program's output to the encoder's
//    sink (a cast connection), or drops it, so the program never blocks on a
//    full output pipe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/audio_api.h"
#include "platform/os/process.h"

namespace audio_engine {

// SplitCommandLine: the words of a command line. Blanks and tabs separate
// words; a double quote starts or ends a quoted part in which blanks are
// plain characters, and the quotes themselves are dropped ("" alone is an
// empty word). Backslashes are plain characters (system paths hold them).
std::vector<std::string> SplitCommandLine(std::string_view line);

// EncodedSink: where an encoder's output goes (a cast connection).
class EncodedSink {
 public:
  virtual ~EncodedSink() = default;
  // Send: takes the next piece of encoded output; false once the destination
  // is lost for good. Called on the encoder's reader thread only; never waits
  // for the network.
  virtual bool Send(std::string_view data) = 0;
};

class Encoder {
 public:
  // Bytes of PCM the queue holds at most: two seconds of the mixer's 16-bit stereo.
  static constexpr std::size_t kQueueLimitBytes = kAudioPlaybackRate * 4 * 2;

  explicit Encoder(DWORD flags) : flags_(flags) {}
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // Launch: starts the program and the writer thread; false when the program
  // cannot be started. Without BASS_ENCODE_NOHEAD the program first gets a
  // WAVE header (44100 Hz, 16-bit stereo, open-ended length). Called once.
  bool Launch(const std::vector<std::string>& argv);

  // Feed: queues `frames` stereo frames of float samples as 16-bit PCM
  // (rounded, clamped to full scale). With `may_wait` (a decoding channel's
  // puller) it waits for room in the queue; otherwise the oldest queued
  // audio is dropped to make room. Does nothing once the encoder has stopped.
  void Feed(const float* samples, std::int64_t frames, bool may_wait);

  // BeginStop: no more audio is taken; the writer hands the queued audio to
  // the program, closes its input and waits for it to end. Never blocks.
  void BeginStop();

  // Finish: BeginStop, then waits until the program has ended (so a file it
  // writes is complete). A program that has not ended a few seconds after
  // its input closed, or that stopped reading it, is terminated. Joins the
  // writer thread; call from any thread but the encoder's own.
  void Finish();

  // Active: the program runs, its input is open and the sink (if any) holds.
  bool Active();

  // Stopping: BeginStop has been called (the encoder takes no more audio).
  bool Stopping() const;

  // Succeeded: after Finish, whether the program took all its input and
  // ended by itself with exit status 0. False when it ended early (a full
  // disk, say), failed, or had to be terminated: what it wrote is incomplete.
  bool Succeeded() const;

  void SetSink(std::shared_ptr<EncodedSink> sink);
  std::shared_ptr<EncodedSink> Sink() const;

  // DroppedBytes: PCM bytes dropped because the queue was full.
  std::uint64_t DroppedBytes() const { return dropped_.load(); }

  DWORD Flags() const { return flags_; }

 private:
  void WriterMain();
  void OnOutput(std::string_view data);
  void Queue(std::string chunk, bool may_wait);

  const DWORD flags_;
  os::ChildProcess process_;
  std::thread writer_;
  mutable std::mutex mu_;       // guards the fields below
  std::condition_variable cv_;  // queue changes, closing, the program's end
  std::deque<std::string> queue_;
  std::size_t queued_bytes_ = 0;
  bool closing_ = false;
  bool input_failed_ = false;   // the program's input broke (it ended or closed it)
  bool ended_ = false;          // the program has ended and been waited for
  int exit_code_ = -1;          // the program's exit status once ended_ (128 + signal)
  bool killed_ = false;         // Finish had to terminate the program
  std::shared_ptr<EncodedSink> sink_;
  std::atomic<bool> sink_failed_{false};
  std::atomic<std::uint64_t> dropped_{0};
};

// ---- The engine's encoders (engine lock held unless said otherwise). ----

struct Channel;
struct Mixer;

// EncodersOf: the encoders fed by rendering `m`: those on the mixer and, for
// a stream's internal mixer, those on the stream.
std::vector<std::shared_ptr<Encoder>> EncodersOf(const Mixer& m);

// FeedEncoders: hands one rendered block to each encoder (no engine lock
// needed; with `may_wait`, call it without the engine lock).
void FeedEncoders(const std::vector<std::shared_ptr<Encoder>>& encoders, const float* samples,
                  std::int64_t frames, bool may_wait);

// DetachEncoders: the channel `c` is being freed: its encoders get no more
// audio, and those started with BASS_ENCODE_AUTOFREE begin to stop and are
// freed: their handles are gone, and they wait among the retired encoders
// until TakeRetiredEncoders hands them to a thread that finishes them.
void DetachEncoders(Channel& c);

// TakeRetiredEncoders: removes the retired encoders (engine lock held); the
// caller finishes them after releasing the lock, which ends their programs,
// closes their connections and ends their threads.
std::vector<std::shared_ptr<Encoder>> TakeRetiredEncoders();

// FinishEncoders: finishes each of `encoders` and lets them go; no engine
// lock held. Not on the mixing thread: it waits for the programs to end
// (an empty list waits for nothing and may be passed anywhere).
void FinishEncoders(std::vector<std::shared_ptr<Encoder>>& encoders);

// TakeAllEncoders: removes every encoder from the engine, the retired ones
// included (engine lock held); the caller finishes them after releasing the
// lock.
std::vector<std::shared_ptr<Encoder>> TakeAllEncoders();

// FindEncoder: the encoder of `handle`; nullptr (BASS_ERROR_HANDLE) if none.
std::shared_ptr<Encoder> FindEncoder(HENCODE handle);

}  // namespace audio_engine
