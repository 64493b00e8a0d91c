// File streams: creation, freeing, information, lengths and conversions.
#include <algorithm>
#include <cmath>

#include "platform/audio/engine_calls.h"
#include "platform/audio/encoder.h"
#include "platform/audio/engine_state.h"
#include "platform/audio/mixer_render.h"
#include "platform/audio/mixing_thread.h"
#include "platform/audio/source_render.h"
#include "platform/audio/stream_creation.h"
#include "platform/os/native_path.h"
#include "platform/os/saturated_int.h"

namespace audio_engine {

namespace {
constexpr DWORD kStreamFlags = BASS_SAMPLE_FLOAT | BASS_STREAM_PRESCAN | BASS_STREAM_DECODE | BASS_UNICODE |
                               BASS_STREAM_AUTOFREE;

// The most frames a time converts to: every whole number up to it is exact as
// a double, so the bytes convert back to the same seconds, and no sum of such
// byte positions overflows.
constexpr std::int64_t kMaxSecondsFrames = std::int64_t{1} << 53;

// Rate and frame size of a channel's byte positions.
void Format(const Channel& c, int& rate, int& frame_bytes) {
  rate = c.is_mixer ? static_cast<const Mixer&>(c).rate : static_cast<const Stream&>(c).rate;
  frame_bytes = c.FrameBytes();
}
// RegisterStream: the new stream of `dec` with its handle (0 when the engine
// has been freed meanwhile or the handles are spent).
HSTREAM RegisterStream(std::shared_ptr<Stream> s, std::unique_ptr<Decoder> dec, DWORD flags) {
  s->flags = flags & ~BASS_STREAM_AUTOFREE;
  s->rate = dec->rate;
  s->file_channels = dec->file_channels;
  s->bits = dec->bits;
  s->length = dec->length;
  s->decoder = std::move(dec);
  s->freq.Set(float(s->rate));
  SeekSource(*s, 0);
  EngineLock lk(EngineMutex());
  if (!CheckInitialized()) return 0;
  s->handle = NewHandle();
  if (s->handle == 0) {
    SetError(BASS_ERROR_MEM);
    return 0;
  }
  TheRegistry().channels[s->handle] = s;
  SetError(BASS_OK);
  return s->handle;
}

// StreamCreateMemory: a stream of the WAV, AIFF or FLAC file of `length`
// bytes at `data`, which the caller keeps while the stream lives.
HSTREAM StreamCreateMemory(const void* data, QWORD length, DWORD flags) {
  std::unique_ptr<Decoder> dec = OpenMemoryDecoder(data, std::size_t(length));
  if (!dec) {
    SetError(BASS_ERROR_FILEFORM);
    return 0;
  }
  auto s = std::make_shared<Stream>();
  s->memory = data;
  s->memory_bytes = std::size_t(length);
  return RegisterStream(std::move(s), std::move(dec), flags);
}

}  // namespace

HSTREAM StreamCreateDecoder(std::unique_ptr<Decoder> decoder, DWORD flags) {
  if (!decoder || (flags & ~kStreamFlags) != 0) {
    SetError(BASS_ERROR_NOTAVAIL);
    return 0;
  }
  return RegisterStream(std::make_shared<Stream>(), std::move(decoder), flags);
}

HSTREAM StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
  {
    EngineLock lk(EngineMutex());
    if (!CheckInitialized()) return 0;
  }
  if (offset != 0 || (!mem && length != 0) || (mem && length == 0) || (flags & ~kStreamFlags) != 0) {
    SetError(BASS_ERROR_NOTAVAIL);
    return 0;
  }
  if (!file) {
    SetError(BASS_ERROR_FILEOPEN);
    return 0;
  }
  if (mem) return StreamCreateMemory(file, length, flags);
  std::string name(static_cast<const char*>(file));
  // Decoders open and scan the file without the engine lock: an MP3 scan
  // reads the whole file and must not hold up the mixing thread. A 16-bit
  // decoding stream is read as 16-bit data, so its decoder makes that itself
  // where it can; a stream without the prescan flag (a probe of the file's
  // format) takes the MP3's length from its header instead of a scan.
  const DecodeFormat format = (flags & BASS_STREAM_DECODE) && !(flags & BASS_SAMPLE_FLOAT) ? DecodeFormat::kInt16
                                                                                            : DecodeFormat::kFloat;
  const LengthCount count = (flags & BASS_STREAM_PRESCAN) ? LengthCount::kExact : LengthCount::kFromHeader;
  std::unique_ptr<Decoder> dec = OpenDecoder(os::NativePath(name), format, count);
  if (!dec) {
    SetError(BASS_ERROR_FILEFORM);
    return 0;
  }
  auto s = std::make_shared<Stream>();
  s->filename = name;
  return RegisterStream(std::move(s), std::move(dec), flags);
}

BOOL StreamFree(HSTREAM handle) {
  std::vector<std::shared_ptr<Encoder>> retired;
  {
    EngineLock lk(EngineMutex());
    auto c = FindChannel(handle);
    if (!c) return FALSE;
    FreeChannelLocked(*c);
    // The mixing thread never waits for a program; its retired encoders are
    // finished by the next free or stop on another thread.
    if (!OnMixingThread()) retired = TakeRetiredEncoders();
  }
  FinishEncoders(retired);
  SetError(BASS_OK);
  return TRUE;
}

BOOL ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return FALSE;
  if (!info) {
    SetError(BASS_ERROR_ILLPARAM);
    return FALSE;
  }
  if (c->is_mixer) {
    auto& m = static_cast<Mixer&>(*c);
    *info = BASS_CHANNELINFO{DWORD(m.rate), 2, m.flags, kChannelTypeMixer, 0, nullptr};
  } else {
    auto& s = static_cast<Stream&>(*c);
    *info = BASS_CHANNELINFO{DWORD(s.rate), DWORD(s.file_channels), s.flags, kChannelTypeStream, DWORD(s.bits),
                             s.memory ? nullptr : s.filename.c_str()};
  }
  SetError(BASS_OK);
  return TRUE;
}

QWORD ChannelGetLength(DWORD handle, DWORD mode) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return QWORD(-1);
  if (mode != BASS_POS_BYTE) {
    SetError(BASS_ERROR_ILLTYPE);
    return QWORD(-1);
  }
  if (c->is_mixer) {
    SetError(BASS_ERROR_NOTAVAIL);
    return QWORD(-1);
  }
  auto& s = static_cast<Stream&>(*c);
  SetError(BASS_OK);
  return QWORD(s.length) * QWORD(s.FrameBytes());
}

double ChannelBytes2Seconds(DWORD handle, QWORD pos) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return -1.0;
  if (pos == QWORD(-1)) {
    SetError(BASS_ERROR_ILLPARAM);
    return -1.0;
  }
  int rate, fb;
  Format(*c, rate, fb);
  SetError(BASS_OK);
  return double(pos) / (double(fb) * double(rate));
}

QWORD ChannelSeconds2Bytes(DWORD handle, double pos) {
  EngineLock lk(EngineMutex());
  auto c = FindChannel(handle);
  if (!c) return QWORD(-1);
  int rate, fb;
  Format(*c, rate, fb);
  SetError(BASS_OK);
  if (!(pos > 0)) return 0;
  // Whole frames, truncated. The tiny allowance keeps a time that is an
  // exact frame boundary (0.29 s = 12789 frames) from losing a frame to the
  // binary rounding of its decimal text.
  // A time past any file (another program's marker of 1e308 s, infinity) is
  // a position past any stream, capped where byte arithmetic cannot overflow.
  const std::int64_t frames = std::min(os::SaturatedInt64(std::floor(pos * double(rate) + 1e-7)), kMaxSecondsFrames);
  return QWORD(frames) * QWORD(fb);
}

}  // namespace audio_engine
