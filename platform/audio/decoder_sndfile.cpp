// WAV, AIFF, FLAC and Ogg Vorbis through libsndfile.
#include <sndfile.h>

#include <vector>

#include "platform/audio/decoder.h"

namespace audio_engine {

namespace {

class SndfileDecoder final : public Decoder {
 public:
  explicit SndfileDecoder(SNDFILE* file) : file_(file) {}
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

  bool Seek(std::int64_t frame) override { return sf_seek(file_, frame, SEEK_SET) == frame; }

 private:
  SNDFILE* file_;
  std::vector<float> scratch_;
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

}  // namespace

std::unique_ptr<Decoder> OpenSndfileDecoder(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return nullptr;
  // MPEG audio is decoded by the gapless MPEG decoder instead.
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG || info.channels < 1 || info.samplerate < 1 ||
      info.frames < 0 || !info.seekable) {
    sf_close(file);
    return nullptr;
  }
  // Integer files read as float in -1..1 with the full-scale value exactly 1,
  // so a 16-bit file comes back bit for bit when converted to 16-bit again.
  sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  auto d = std::make_unique<SndfileDecoder>(file);
  d->rate = info.samplerate;
  d->file_channels = info.channels;
  d->bits = BitsOf(info.format);
  d->length = info.frames;
  return d;
}

}  // namespace audio_engine
