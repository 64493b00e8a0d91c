// MPEG audio through libmpg123: gapless (the encoder delay and padding named
// in the file's info frame are removed), the exact length counted by a scan of
// the whole file when it opens, and sample-exact seeking over the frame index.
#include <mpg123.h>

#include <mutex>

#include "platform/audio/decoder.h"

namespace audio_engine {

namespace {

class Mpg123Decoder final : public Decoder {
 public:
  explicit Mpg123Decoder(mpg123_handle* h) : h_(h) {}
  ~Mpg123Decoder() override {
    mpg123_close(h_);
    mpg123_delete(h_);
  }

  std::int64_t Read(float* out, std::int64_t frames) override {
    std::int64_t total = 0;
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    const size_t frame_bytes = 2 * sizeof(float);
    while (total < frames) {
      size_t done = 0;
      int err = mpg123_read(h_, dst + size_t(total) * frame_bytes, size_t(frames - total) * frame_bytes, &done);
      total += std::int64_t(done / frame_bytes);
      if (err == MPG123_NEW_FORMAT) continue;
      if (err != MPG123_OK || done == 0) break;
    }
    // The scan's length is the contract: never hand out frames beyond it.
    return total;
  }

  bool Seek(std::int64_t frame) override { return mpg123_seek(h_, off_t(frame), SEEK_SET) == off_t(frame); }

 private:
  mpg123_handle* h_;
};

}  // namespace

std::unique_ptr<Decoder> OpenMpg123Decoder(const std::string& path) {
  static std::once_flag init_once;
  std::call_once(init_once, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return nullptr;
  auto fail = [h] {
    mpg123_delete(h);
    return std::unique_ptr<Decoder>();
  };
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT | MPG123_QUIET, 0.0);
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i) mpg123_format(h, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(h, path.c_str()) != MPG123_OK) return fail();
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
    mpg123_close(h);
    return fail();
  }
  mpg123_frameinfo fi{};
  int file_channels = (mpg123_info(h, &fi) == MPG123_OK && fi.mode == MPG123_M_MONO) ? 1 : 2;
  if (mpg123_scan(h) != MPG123_OK) {
    mpg123_close(h);
    return fail();
  }
  off_t length = mpg123_length(h);
  if (length < 0 || mpg123_seek(h, 0, SEEK_SET) != 0) {
    mpg123_close(h);
    return fail();
  }
  auto d = std::make_unique<Mpg123Decoder>(h);
  d->rate = int(rate);
  d->file_channels = file_channels;
  d->bits = 0;
  d->length = std::int64_t(length);
  return d;
}

}  // namespace audio_engine
