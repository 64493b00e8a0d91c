// MPEG audio through libmpg123: gapless (the encoder delay and padding named
// in the file's info frame are removed), the exact length counted by a scan of
// the whole file when it opens (unless only the header's is asked), and
// sample-exact seeking over the frame index.
#include <mpg123.h>

#include <mutex>
#include <vector>

#include "platform/audio/decoder.h"
#include "platform/audio/mpeg_file_reader.h"
#include "platform/audio/sample_convert.h"

namespace audio_engine {

namespace {

mpg123_ssize_t ReaderRead(void* reader, void* out, size_t count) {
  return static_cast<MpegFileReader*>(reader)->Read(out, count);
}
off_t ReaderSeek(void* reader, off_t offset, int whence) {
  return static_cast<MpegFileReader*>(reader)->Seek(offset, whence);
}

class Mpg123Decoder final : public Decoder {
 public:
  Mpg123Decoder(mpg123_handle* h, std::unique_ptr<MpegFileReader> reader) : h_(h), reader_(std::move(reader)) {}
  ~Mpg123Decoder() override {
    mpg123_close(h_);
    mpg123_delete(h_);
  }
  Mpg123Decoder(const Mpg123Decoder&) = delete;
  Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;

  std::int64_t Read(float* out, std::int64_t frames) override {
    if (!int16) return ReadFrames(out, frames, 2 * sizeof(float));
    if (frames <= 0) return 0;
    scratch_.resize(std::size_t(2 * frames));
    const std::int64_t got = ReadFrames(scratch_.data(), frames, 2 * sizeof(std::int16_t));
    Int16ToFloat(scratch_.data(), out, std::size_t(2 * got));
    return got;
  }

  std::int64_t Read16(std::int16_t* out, std::int64_t frames) override {
    return int16 ? ReadFrames(out, frames, 2 * sizeof(std::int16_t)) : 0;
  }

  bool Seek(std::int64_t frame) override { return mpg123_seek(h_, off_t(frame), SEEK_SET) == off_t(frame); }

 private:
  // ReadFrames: whole frames of the decoder's output format into `out`.
  std::int64_t ReadFrames(void* out, std::int64_t frames, std::size_t frame_bytes) {
    std::int64_t total = 0;
    auto* dst = static_cast<unsigned char*>(out);
    while (total < frames) {
      size_t done = 0;
      int err = mpg123_read(h_, dst + size_t(total) * frame_bytes, size_t(frames - total) * frame_bytes, &done);
      total += std::int64_t(done / frame_bytes);
      if (err == MPG123_NEW_FORMAT) continue;
      if (err != MPG123_OK || done == 0) break;
    }
    return total;
  }

  mpg123_handle* h_;
  std::unique_ptr<MpegFileReader> reader_;  // outlives the handle's use of it
  std::vector<std::int16_t> scratch_;
};

}  // namespace

std::unique_ptr<Decoder> OpenMpg123Decoder(const std::string& path, DecodeFormat format, LengthCount count) {
  static std::once_flag init_once;
  std::call_once(init_once, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return nullptr;
  auto fail = [h] {
    mpg123_delete(h);
    return std::unique_ptr<Decoder>();
  };
  // 16-bit output comes from the decoder's own synthesis, which rounds and
  // saturates as FloatToInt16 does: the same samples, without a float pass.
  const bool int16 = format == DecodeFormat::kInt16;
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET | (int16 ? 0 : MPG123_FORCE_FLOAT),
               0.0);
  mpg123_format_none(h);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (size_t i = 0; i < rate_count; ++i)
    mpg123_format(h, rates[i], MPG123_STEREO, int16 ? MPG123_ENC_SIGNED_16 : MPG123_ENC_FLOAT_32);
  auto reader = std::make_unique<MpegFileReader>();
  if (!reader->Open(path) || mpg123_replace_reader_handle(h, ReaderRead, ReaderSeek, nullptr) != MPG123_OK ||
      mpg123_open_handle(h, reader.get()) != MPG123_OK)
    return fail();
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
    mpg123_close(h);
    return fail();
  }
  mpg123_frameinfo fi{};
  int file_channels = (mpg123_info(h, &fi) == MPG123_OK && fi.mode == MPG123_M_MONO) ? 1 : 2;
  // Without the scan the length comes from the info frame, or is estimated
  // from the file's size; a file that gives neither is scanned after all.
  off_t length = count == LengthCount::kFromHeader ? mpg123_length(h) : -1;
  if (length < 0 && mpg123_scan(h) != MPG123_OK) {
    mpg123_close(h);
    return fail();
  }
  if (length < 0) length = mpg123_length(h);
  if (length < 0 || mpg123_seek(h, 0, SEEK_SET) != 0) {
    mpg123_close(h);
    return fail();
  }
  auto d = std::make_unique<Mpg123Decoder>(h, std::move(reader));
  d->rate = int(rate);
  d->file_channels = file_channels;
  d->bits = 0;
  d->length = std::int64_t(length);
  d->int16 = int16;
  return d;
}

}  // namespace audio_engine
