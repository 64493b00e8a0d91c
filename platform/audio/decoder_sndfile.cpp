// WAV, AIFF, FLAC and Ogg Vorbis through libsndfile, from a file or from a
// file held in memory.
#include <fcntl.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/audio/decoder.h"
#include "platform/os/files.h"

namespace audio_engine {

namespace {

class SndfileDecoder final : public Decoder {
 public:
  // `fd`: the file's descriptor when the library reads through it (closed
  // after the library is done with it), else none.
  SndfileDecoder(SNDFILE* file, os::OwnedFd fd) : fd_(std::move(fd)), file_(file) {}
  ~SndfileDecoder() override { sf_close(file_); }

  std::int64_t Read(float* out, std::int64_t frames) override {
    if (file_channels == 2) return sf_readf_float(file_, out, frames);
    std::int64_t total = 0;
    while (total < frames) {
      std::int64_t want = std::min<std::int64_t>(frames - total, 4096);
      scratch_.resize(size_t(want) * size_t(file_channels));
      sf_count_t got = sf_readf_float(file_, scratch_.data(), want);
      if (got <= 0) break;
      for (sf_count_t i = 0; i < got; ++i) {
        const float* in = &scratch_[size_t(i) * size_t(file_channels)];
        out[2 * (total + i)] = in[0];
        out[2 * (total + i) + 1] = file_channels == 1 ? in[0] : in[1];
      }
      total += got;
      if (got < want) break;
    }
    return total;
  }

  // A 16-bit stereo file's samples as they are stored: FloatToInt16 of their
  // normalised floats gives them back unchanged.
  std::int64_t Read16(std::int16_t* out, std::int64_t frames) override {
    return int16 ? sf_readf_short(file_, out, frames) : 0;
  }

  bool Seek(std::int64_t frame) override { return sf_seek(file_, frame, SEEK_SET) == frame; }

 private:
  os::OwnedFd fd_;  // declared first: closed after sf_close
  SNDFILE* file_;
  std::vector<float> scratch_;
};

// A file held in memory, read through libsndfile's virtual I/O.
struct MemoryFile {
  const unsigned char* data = nullptr;
  sf_count_t size = 0;
  sf_count_t at = 0;
};

sf_count_t MemoryLength(void* user) { return static_cast<MemoryFile*>(user)->size; }
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
  m->at = std::clamp<sf_count_t>(base + offset, 0, m->size);
  return m->at;
}
sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  const sf_count_t n = std::clamp<sf_count_t>(m->size - m->at, 0, count);
  std::memcpy(ptr, m->data + m->at, std::size_t(n));
  m->at += n;
  return n;
}
sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemoryTell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// MemorySndfileDecoder: a decoder of a file in memory, with the reading
// position it owns (which must outlive the decoder reading through it).
class MemorySndfileDecoder final : public Decoder {
 public:
  MemorySndfileDecoder(std::unique_ptr<MemoryFile> memory, std::unique_ptr<Decoder> inner)
      : memory_(std::move(memory)), inner_(std::move(inner)) {
    rate = inner_->rate;
    file_channels = inner_->file_channels;
    bits = inner_->bits;
    length = inner_->length;
    int16 = inner_->int16;
  }
  std::int64_t Read(float* out, std::int64_t frames) override { return inner_->Read(out, frames); }
  std::int64_t Read16(std::int16_t* out, std::int64_t frames) override { return inner_->Read16(out, frames); }
  bool Seek(std::int64_t frame) override { return inner_->Seek(frame); }

 private:
  std::unique_ptr<MemoryFile> memory_;
  std::unique_ptr<Decoder> inner_;
};

int BitsOf(int format) {
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 8;
    case SF_FORMAT_PCM_16: return 16;
    case SF_FORMAT_PCM_24: return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 32;
    case SF_FORMAT_DOUBLE: return 64;
    default: return 0;
  }
}

std::unique_ptr<Decoder> DecoderFor(SNDFILE* file, const SF_INFO& info, os::OwnedFd fd = {}) {
  // MPEG audio is decoded by the gapless MPEG decoder instead.
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG || info.channels < 1 || info.samplerate < 1 ||
      info.frames < 0 || !info.seekable) {
    sf_close(file);
    return nullptr;
  }
  // Integer files read as float in -1..1 with the full-scale value exactly 1,
  // so a 16-bit file comes back bit for bit when converted to 16-bit again.
  sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  auto d = std::make_unique<SndfileDecoder>(file, std::move(fd));
  d->rate = info.samplerate;
  d->file_channels = info.channels;
  d->bits = BitsOf(info.format);
  d->length = info.frames;
  d->int16 = (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16 && info.channels == 2;
  return d;
}

}  // namespace

std::unique_ptr<Decoder> OpenSndfileDecoder(const std::string& path) {
  // Opened here, so that a named pipe is refused instead of waited for; the
  // library reads through the descriptor and leaves closing it to us.
  os::OwnedFd fd = os::OpenRegularFile(path, O_RDONLY);
  if (!fd.valid()) return nullptr;
  SF_INFO info{};
  SNDFILE* file = sf_open_fd(fd.get(), SFM_READ, &info, SF_FALSE);
  if (!file) return nullptr;
  return DecoderFor(file, info, std::move(fd));
}

std::unique_ptr<Decoder> OpenMemoryDecoder(const void* data, std::size_t bytes) {
  if (!data || bytes == 0) return nullptr;
  auto memory = std::make_unique<MemoryFile>();
  memory->data = static_cast<const unsigned char*>(data);
  memory->size = sf_count_t(bytes);
  static SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, memory.get());
  if (!file) return nullptr;
  auto inner = DecoderFor(file, info);
  if (!inner) return nullptr;
  auto d = std::make_unique<MemorySndfileDecoder>(std::move(memory), std::move(inner));
  return d;
}

}  // namespace audio_engine
