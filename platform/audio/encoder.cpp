/*
 * Runs command-line encoder programs and keeps the engine's table of them. An Encoder starts its
 * program with a piped input and turns fed float frames into 16-bit little-endian PCM chunks held
 * in a byte-limited queue. A writer thread moves those chunks into the program's input, and the
 * process's output callback passes the program's output to the sink. mu_ and cv_ link the feeding
 * thread, the writer and Finish; closing_, input_failed_ and ended_ each end queuing. The
 * engine-level functions map handles to encoders and attach them to channels under the engine
 * lock. The calls here run the blocking Finish only after releasing that lock.
 */
#include "platform/audio/encoder.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/audio/channel.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/mixing_thread.h"
#include "platform/audio/sample_convert.h"

namespace audio_engine {

namespace {

// How long Finish lets a program run on after its input has closed, or wait
// for a program that no longer reads its input, before terminating it.
constexpr auto kFinishGrace = std::chrono::seconds(3);

void PutLe(std::string& out, std::uint32_t v, int bytes) {
  // Appends the low `bytes` bytes of v, least significant first; 16 with 2 bytes gives 0x10 then
  // 0x00.
  for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// WaveHeader: 44100 Hz 16-bit stereo PCM whose length is not known yet.
std::string WaveHeader() {
  std::string h = "RIFF";
  // The RIFF and data sizes are set to 0xFFFFFFFF because the total length is unknown while
  // streaming; the whole header is 44 bytes.
  PutLe(h, 0xFFFFFFFFu, 4);
  h += "WAVEfmt ";
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);           // PCM
  PutLe(h, 2, 2);           // channels
  PutLe(h, 44100, 4);       // rate
  // 2 channels times 2 bytes is 4 bytes a frame, so 176400 bytes a second.
  PutLe(h, 44100 * 4, 4);   // bytes per second
  PutLe(h, 4, 2);           // frame size
  PutLe(h, 16, 2);          // bits
  h += "data";
  PutLe(h, 0xFFFFFFFFu, 4);
  return h;
}

// The engine's encoders by handle; engine lock. Never destroyed, so an
// encoder still running when the process ends needs no orderly shutdown.
std::unordered_map<HENCODE, std::shared_ptr<Encoder>>& Encoders() {
  // Allocated on the heap and never deleted, so no destructor runs at process exit.
  static auto* map = new std::unordered_map<HENCODE, std::shared_ptr<Encoder>>;
  return *map;
}

// Encoders freed with their channel, not finished yet; engine lock.
std::vector<std::shared_ptr<Encoder>>& Retired() {
  static auto* list = new std::vector<std::shared_ptr<Encoder>>;
  return *list;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : line) {
    // A quote toggles quoting and marks a word as started, so "" alone still yields an empty word;
    // a "b c" yields a and b c.
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

Encoder::~Encoder() { Finish(); }

bool Encoder::Launch(const std::vector<std::string>& argv) {
  os::ProcessOptions options{.input_pipe = true, .output = os::ChildOutput::kStream};
  options.on_output = [this](std::string_view data) { OnOutput(data); };
  // The header is queued before the writer thread starts, so it reaches the program first; it
  // counts toward kQueueLimitBytes.
  if (!process_.Start(argv, options)) return false;
  if (!(flags_ & BASS_ENCODE_NOHEAD)) {
    queue_.push_back(WaveHeader());
    queued_bytes_ = queue_.back().size();
  }
  // The thread captures this; Finish, also run by the destructor, joins it before the Encoder goes
  // away.
  writer_ = std::thread([this] { WriterMain(); });
  return true;
}

void Encoder::WriterMain() {
  for (;;) {
    std::string chunk;
    {
      std::unique_lock<std::mutex> lk(mu_);
      // Wakes for data or for closing. When closing, it still drains every queued chunk before
      // leaving the loop.
      cv_.wait(lk, [&] { return !queue_.empty() || closing_; });
      if (queue_.empty()) break;  // closing, and everything handed over
      chunk = std::move(queue_.front());
      queue_.pop_front();
      queued_bytes_ -= chunk.size();
      // Wakes a Queue call waiting for room.
      cv_.notify_all();
    }
    // The write happens outside mu_, so a slow pipe never blocks feeding threads. On failure the
    // queue is discarded and waiters are woken, and they then see input_failed_.
    if (!process_.WriteInput(chunk)) {
      std::lock_guard<std::mutex> lk(mu_);
      input_failed_ = true;
      queue_.clear();
      queued_bytes_ = 0;
      cv_.notify_all();
      break;
    }
  }
  // Runs whether the loop drained or failed. Setting ended_ and notifying releases Finish from its
  // timed wait.
  const int code = process_.Wait();  // closes the input, waits for the program and its output
  std::lock_guard<std::mutex> lk(mu_);
  exit_code_ = code;
  ended_ = true;
  cv_.notify_all();
}

void Encoder::OnOutput(std::string_view data) {
  std::shared_ptr<EncodedSink> sink = Sink();
  // A failed Send sets sink_failed_ until the next SetSink, and later output is dropped; without a
  // sink, output is dropped too.
  if (sink && !sink_failed_.load() && !sink->Send(data)) sink_failed_.store(true);
}

void Encoder::Queue(std::string chunk, bool may_wait) {
  std::unique_lock<std::mutex> lk(mu_);
  auto stopped = [&] { return closing_ || input_failed_ || ended_; };
  if (stopped()) return;
  if (may_wait) {
    // Waits for room, for an empty queue or for a stop. The empty-queue case lets a chunk larger
    // than the limit in.
    cv_.wait(lk, [&] { return stopped() || queue_.empty() || queued_bytes_ + chunk.size() <= kQueueLimitBytes; });
    if (stopped()) return;
  } else {
    // Discards the oldest chunks until the new one fits or the queue is empty, adding their sizes
    // to dropped_.
    while (!queue_.empty() && queued_bytes_ + chunk.size() > kQueueLimitBytes) {
      dropped_.fetch_add(queue_.front().size());
      queued_bytes_ -= queue_.front().size();
      queue_.pop_front();
    }
  }
  queued_bytes_ += chunk.size();
  queue_.push_back(std::move(chunk));
  cv_.notify_all();
}

void Encoder::Feed(const float* samples, std::int64_t frames, bool may_wait) {
  if (frames <= 0) return;
  // Two samples a frame, two bytes a sample: 512 frames give 1024 samples and 2048 bytes.
  const std::size_t count = std::size_t(2 * frames);
  std::vector<std::int16_t> pcm(count);
  FloatToInt16(samples, pcm.data(), count);
  std::string chunk(count * 2, '\0');
  for (std::size_t i = 0; i < count; ++i) {  // little-endian whatever the machine
    // The cast keeps the two's-complement bits, so -2 becomes 0xFFFE and is written as FE then FF.
    const auto s = std::uint16_t(pcm[i]);
    chunk[2 * i] = char(s & 0xFF);
    chunk[2 * i + 1] = char(s >> 8);
  }
  Queue(std::move(chunk), may_wait);
}

void Encoder::BeginStop() {
  std::lock_guard<std::mutex> lk(mu_);
  closing_ = true;
  cv_.notify_all();
}

void Encoder::Finish() {
  BeginStop();
  // Without a running writer there is nothing to wait for; after a join, joinable is false, so a
  // second Finish returns here.
  if (!writer_.joinable()) return;
  {
    std::unique_lock<std::mutex> lk(mu_);
    // After kFinishGrace without ended_, the program is killed. mu_ is released first so the
    // writer can take it to record the end before the join.
    if (!cv_.wait_for(lk, kFinishGrace, [&] { return ended_; })) {
      killed_ = true;
      lk.unlock();
      process_.Kill();
    }
  }
  writer_.join();
}

bool Encoder::Active() {
  {
    std::lock_guard<std::mutex> lk(mu_);
    // A closing, failed, ended or never-launched encoder is inactive. The sink and process checks
    // run outside mu_.
    if (closing_ || input_failed_ || ended_ || !writer_.joinable()) return false;
  }
  return !sink_failed_.load() && process_.Running();
}

bool Encoder::Stopping() const {
  std::lock_guard<std::mutex> lk(mu_);
  return closing_;
}

bool Encoder::Succeeded() const {
  std::lock_guard<std::mutex> lk(mu_);
  return ended_ && !killed_ && !input_failed_ && exit_code_ == 0;
}

void Encoder::SetSink(std::shared_ptr<EncodedSink> sink) {
  std::lock_guard<std::mutex> lk(mu_);
  sink_ = std::move(sink);
  // A new sink clears the earlier failure, so output flows again.
  sink_failed_.store(false);
}

std::shared_ptr<EncodedSink> Encoder::Sink() const {
  std::lock_guard<std::mutex> lk(mu_);
  return sink_;
}

std::vector<std::shared_ptr<Encoder>> EncodersOf(const Mixer& m) {
  assert(EngineLockHeld());
  std::vector<std::shared_ptr<Encoder>> all = m.encoders;
  // Returns a copy of the shared pointers, which keeps the encoders alive while they are fed
  // without the engine lock.
  if (m.hidden_for) all.insert(all.end(), m.hidden_for->encoders.begin(), m.hidden_for->encoders.end());
  return all;
}

void FeedEncoders(const std::vector<std::shared_ptr<Encoder>>& encoders, const float* samples, std::int64_t frames,
                  bool may_wait) {
  for (const auto& e : encoders) e->Feed(samples, frames, may_wait);
}

void DetachEncoders(Channel& c) {
  assert(EngineLockHeld());
  for (auto& e : c.encoders) {
    // Only BASS_ENCODE_AUTOFREE encoders lose their handle and are retired. The others keep their
    // handle but are no longer fed, because the channel's list is cleared.
    if (!(e->Flags() & BASS_ENCODE_AUTOFREE)) continue;
    e->BeginStop();
    // Freed with the channel: kept alive until finished, since the program,
    // its connection and threads must end, not linger with a stale handle.
    std::erase_if(Encoders(), [&](const auto& entry) { return entry.second == e; });
    Retired().push_back(e);
  }
  c.encoders.clear();
}

std::vector<std::shared_ptr<Encoder>> TakeRetiredEncoders() {
  assert(EngineLockHeld());
  // Leaves the retired list empty for later frees.
  return std::exchange(Retired(), {});
}

void FinishEncoders(std::vector<std::shared_ptr<Encoder>>& encoders) {
  // An empty list waits for nothing, so the mixing thread may pass one.
  assert(encoders.empty() || (!EngineLockHeld() && !OnMixingThread()));
  for (auto& e : encoders) e->Finish();
  encoders.clear();
}

std::vector<std::shared_ptr<Encoder>> TakeAllEncoders() {
  assert(EngineLockHeld());
  std::vector<std::shared_ptr<Encoder>> all = TakeRetiredEncoders();
  for (auto& [h, e] : Encoders()) all.push_back(e);
  Encoders().clear();
  return all;
}

std::shared_ptr<Encoder> FindEncoder(HENCODE handle) {
  assert(EngineLockHeld());
  auto it = Encoders().find(handle);
  if (it == Encoders().end()) {
    SetError(BASS_ERROR_HANDLE);
    return nullptr;
  }
  return it->second;
}

// ---- The encoder add-on's calls. ----

HENCODE EncodeStart(DWORD channel, const char* cmdline, DWORD flags, ENCODEPROC* proc, void*) {
  {
    EngineLock lk(EngineMutex());
    // An early channel check avoids starting a program for a bad handle. The channel is looked up
    // again after Launch because the lock was released meanwhile.
    if (!FindChannel(channel)) return 0;
  }
  if (proc) {  // encoded data goes to the program's own destination, never back to the caller
    SetError(BASS_ERROR_NOTAVAIL);
    return 0;
  }
  const std::vector<std::string> argv = SplitCommandLine(cmdline ? cmdline : "");
  if (argv.empty()) {
    SetError(BASS_ERROR_ILLPARAM);
    return 0;
  }
  auto e = std::make_shared<Encoder>(flags);
  if (!e->Launch(argv)) {
    SetError(BASS_ERROR_FILEOPEN);
    return 0;
  }
  EngineLock lk(EngineMutex());
  auto c = FindChannel(channel);
  // A zero handle from NewHandle is reported as BASS_ERROR_MEM. In both failure cases the lock is
  // dropped before the blocking Finish.
  HENCODE handle = c ? NewHandle() : 0;
  if (handle == 0) {
    if (c) SetError(BASS_ERROR_MEM);
    lk.unlock();
    e->Finish();
    return 0;
  }
  Encoders()[handle] = e;
  c->encoders.push_back(e);
  SetError(BASS_OK);
  return handle;
}

BOOL EncodeStop(DWORD handle) {
  std::vector<std::shared_ptr<Encoder>> stopping, retired;
  {
    EngineLock lk(EngineMutex());
    auto& map = Encoders();
    auto it = map.find(handle);
    if (it != map.end()) {
      stopping.push_back(it->second);
      map.erase(it);
    } else {
      // A channel handle stops every encoder on that channel.
      auto c = FindChannel(handle);
      if (!c) return FALSE;
      for (auto i = map.begin(); i != map.end();) {
        // A channel handle collects every mapped encoder found in that channel's list.
        if (std::find(c->encoders.begin(), c->encoders.end(), i->second) != c->encoders.end()) {
          stopping.push_back(i->second);
          i = map.erase(i);
        } else {
          ++i;
        }
      }
    }
    // Removes the stopped encoders from every channel's list so no channel feeds them again.
    for (auto& [h, c] : TheRegistry().channels)
      for (auto& e : stopping) std::erase(c->encoders, e);
    // Retired encoders are taken here too and finished with these, outside the lock.
    retired = TakeRetiredEncoders();
  }
  bool complete = true;
  // Any stopped encoder that did not succeed makes the call fail with BASS_ERROR_ENDED.
  for (auto& e : stopping) {
    e->Finish();
    complete = complete && e->Succeeded();
  }
  FinishEncoders(retired);
  if (!complete) {
    // Stopped, but the program had failed: its output is incomplete.
    SetError(BASS_ERROR_ENDED);
    return FALSE;
  }
  SetError(BASS_OK);
  return TRUE;
}

DWORD EncodeIsActive(DWORD handle) {
  std::vector<std::shared_ptr<Encoder>> asked;
  {
    EngineLock lk(EngineMutex());
    auto it = Encoders().find(handle);
    if (it != Encoders().end()) {
      asked.push_back(it->second);
    } else {
      auto c = FindChannel(handle);
      if (!c) return BASS_ACTIVE_STOPPED;
      asked = c->encoders;
    }
  }
  SetError(BASS_OK);
  // PLAYING if any asked encoder is active; Active is checked outside the engine lock.
  for (auto& e : asked)
    if (e->Active()) return BASS_ACTIVE_PLAYING;
  return BASS_ACTIVE_STOPPED;
}

std::uint64_t EncodeDroppedBytes(HENCODE handle) {
  EngineLock lk(EngineMutex());
  auto e = FindEncoder(handle);
  // An unknown handle returns 0, with BASS_ERROR_HANDLE set by FindEncoder.
  return e ? e->DroppedBytes() : 0;
}

}  // namespace audio_engine
