// The effects add-on's own calls. Its effects run in the core (fx_calls.cpp).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/bpm_detection.h"
#include "platform/audio/engine_calls.h"
#include "platform/audio/engine_state.h"
#include "platform/os/native_path.h"
#include "platform/os/saturated_int.h"

namespace audio_engine {

namespace {
constexpr double kDefaultMinBpm = 60;
constexpr double kDefaultMaxBpm = 200;
}  // namespace

DWORD FxGetVersion() {
  SetError(BASS_OK);
  return kAudioEffectsVersion;
}

float FxBpmDecodeGet(DWORD channel, double start_sec, double end_sec, DWORD min_max_bpm, DWORD, BPMPROC* proc,
                     void* user) {
  std::string file;
  const void* memory = nullptr;
  std::size_t memory_bytes = 0;
  {
    EngineLock lk(EngineMutex());
    auto s = FindStream(channel);
    if (!s) return -1.0f;
    file = s->filename;
    memory = s->memory;
    memory_bytes = s->memory_bytes;
  }
  double min_bpm = kDefaultMinBpm, max_bpm = kDefaultMaxBpm;
  if (min_max_bpm != 0) {
    min_bpm = min_max_bpm & 0xFFFF;
    max_bpm = min_max_bpm >> 16;
  }
  if (!(start_sec >= 0) || !(end_sec > start_sec) || min_bpm <= 0 || max_bpm <= min_bpm) {
    SetError(BASS_ERROR_ILLPARAM);
    return -1.0f;
  }
  // A decoder of its own, so the stream's position and its readers are not
  // disturbed (the editor keeps drawing from the same stream); for a file in
  // memory, one more reader of the same block.
  std::unique_ptr<Decoder> dec =
      memory ? OpenMemoryDecoder(memory, memory_bytes) : OpenDecoder(os::NativePath(file));
  if (!dec) {
    SetError(BASS_ERROR_FILEOPEN);
    return -1.0f;
  }
  // A range reaching past any file (1e308 s, infinity) ends at the file's end.
  const auto first = std::min(dec->length, os::SaturatedInt64(start_sec * dec->rate));
  const auto last = std::min(dec->length, os::SaturatedInt64(end_sec * dec->rate));
  std::vector<float> mono;
  if (last > first && dec->Seek(first)) {
    mono.reserve(std::size_t(last - first));
    std::vector<float> block(2 * 65536);
    for (std::int64_t at = first; at < last;) {
      const std::int64_t want = std::min<std::int64_t>(65536, last - at);
      const std::int64_t got = dec->Read(block.data(), want);
      for (std::int64_t i = 0; i < got; ++i) mono.push_back(0.5f * (block[2 * i] + block[2 * i + 1]));
      if (got < want) break;
      at += got;
      if (proc) proc(channel, float(100.0 * double(at - first) / double(last - first)) * 0.5f, user);
    }
  }
  const double bpm = DetectBpm(mono.data(), mono.size(), dec->rate, min_bpm, max_bpm);
  if (proc) proc(channel, 100.0f, user);
  if (!(bpm > 0)) {
    SetError(BASS_ERROR_UNKNOWN);
    return -1.0f;
  }
  SetError(BASS_OK);
  return static_cast<float>(bpm);
}

}  // namespace audio_engine
