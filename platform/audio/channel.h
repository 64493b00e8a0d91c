// The engine's objects: streams (a decoded file) and mixers, with their syncs,
// effects and attributes. All fields are guarded by the engine lock
// (engine_state.h) unless a comment says otherwise.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/attribute.h"
#include "platform/audio/audio_api.h"
#include "platform/audio/decoder.h"
#include "platform/audio/effects.h"

namespace audio_engine {

struct Mixer;
struct OutputSlot;
class Encoder;

struct Sync {
  HSYNC handle = 0;
  std::int64_t frame = 0;  // source frame whose consumption runs it
  SYNCPROC* proc = nullptr;
  void* user = nullptr;
  std::int64_t fired_at = -1;  // mixer output frame (absolute count) it last ran before
};

struct Channel {
  virtual ~Channel() = default;
  DWORD handle = 0;
  DWORD flags = 0;
  bool is_mixer = false;
  bool freed = false;           // no longer in the registry; kept alive by references only
  std::vector<std::unique_ptr<Effect>> effects;  // sorted: higher priority first, then setting order
  Attribute volume;             // decode channels: applied when mixed; playing channels: at the device
  // Output of a playing (not decoding) channel: its buffer towards the device.
  std::shared_ptr<OutputSlot> output;
  // Encoders fed with what this channel renders (encoder.h).
  std::vector<std::shared_ptr<Encoder>> encoders;
  // One thread at a time renders a channel; `pull_mutex` is held for a whole
  // pull (callbacks included, the engine lock is not), `puller` names it.
  std::mutex pull_mutex;
  std::atomic<std::thread::id> puller{};

  int FrameBytes() const { return (flags & BASS_SAMPLE_FLOAT) ? 8 : 4; }
};

struct Stream final : Channel {
  // The decoder, set before the stream is registered. Decoding is slow work
  // (a file read, MPEG frames): it runs without the engine lock, so
  // `decoder` and `decoder_at` are guarded by `decoder_mutex` alone, which
  // is never held together with the engine lock.
  std::unique_ptr<Decoder> decoder;
  std::mutex decoder_mutex;
  std::int64_t decoder_at = -1;     // frame the decoder's next Read gives; -1 unknown
  std::uint64_t decoder_seeks = 0;  // `seeks` as the decoder last followed it
  std::string filename;
  // A stream of a file in memory: the caller's block, kept by the caller while
  // the stream lives (filename is then empty).
  const void* memory = nullptr;
  std::size_t memory_bytes = 0;
  int rate = 44100;
  int file_channels = 2;
  int bits = 0;
  std::int64_t length = 0;  // frames
  Attribute freq;           // playback rate in Hz when mixed
  std::vector<Sync> syncs;  // in setting order

  // Position: the next source frame to consume is `pos` + `frac` / (rate of
  // the output timeline x 256); `consumed` is the last frame consumed (-1
  // before the first, pos - 1 after a seek), so a sync at P runs when a frame
  // first consumes P: consumed < P <= pos.
  std::int64_t pos = 0;
  std::int64_t frac = 0;
  std::int64_t consumed = -1;

  // Decoded frames [window_start, window_start + window.size() / 2) around pos.
  std::vector<float> window;
  std::int64_t window_start = 0;
  // The file frame the window's decoded frames reach: where decoding goes on
  // (the decoder is moved there when it stands elsewhere, as after a seek).
  std::int64_t decoded_to = 0;
  bool decoder_exhausted = false;  // the decoder gave fewer frames than `length`
  // Seeks so far (SeekSource): after each the decoder seeks again before it
  // reads on, as if moved at once.
  std::uint64_t seeks = 0;

  // The jumps in its position that a playing mixer rendered and its device has yet to
  // play (heard_position.h): from output frame `at` of `mixer` on, the stream plays
  // from `to` where it had reached `from` (-1: its first frame in that mixer).
  struct Jump {
    std::int64_t at, from, to;
  };
  struct RenderedPositions {
    const Mixer* mixer = nullptr;  // compared only, never followed
    std::int64_t end = -1;         // where the last rendered block left it
    std::vector<Jump> jumps;       // in rendering order
  };
  RenderedPositions rendered;

  Mixer* owner = nullptr;     // the mixer it is plugged into (its own or another), or none
  Mixer* ending_in = nullptr; // the playing mixer whose buffer still holds its last frames
  DWORD source_flags = 0;     // flags it was plugged with (BASS_STREAM_AUTOFREE)
  std::shared_ptr<Mixer> own_mixer;  // created on first use: pulls it directly or plays it
};

struct Mixer final : Channel {
  int rate = kAudioPlaybackRate;
  std::vector<std::shared_ptr<Stream>> sources;  // in plugging order
  std::int64_t position = 0;    // output frames since the last position reset
  std::int64_t produced = 0;    // output frames ever produced (never reset)
  std::int64_t in_hand = 0;     // frames the render under way has counted in `position` but not handed over yet
  bool ended = false;
  Stream* hidden_for = nullptr; // the stream this internal mixer pulls or plays, else none
  std::vector<float> scratch;   // one source's block while mixing
  // Sources that ended in this playing mixer but are still buffered: each is
  // released (freed when plugged with BASS_STREAM_AUTOFREE) once the device
  // has taken `mark` frames, so it counts as active until it has been heard.
  struct Ending {
    std::shared_ptr<Stream> stream;
    std::int64_t mark;
    bool autofree;
  };
  std::vector<Ending> ending;
};

}  // namespace audio_engine
