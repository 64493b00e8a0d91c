// Ogg Vorbis through libvorbisfile, whose PCM seek is sample-exact. (The
// general reader's own Vorbis seek can land on the wrong audio after a
// forward seek while reporting success, which would break every loop, skip
// and mix point of an Ogg song.)
#include <fcntl.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/audio/decoder.h"
#include "platform/os/files.h"

namespace audio_engine {

namespace {

class VorbisDecoder final : public Decoder {
 public:
  VorbisDecoder() { std::memset(&vf_, 0, sizeof vf_); }
  ~VorbisDecoder() override {
    if (open_) ov_clear(&vf_);
  }
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  // Open: the file's first logical stream gives rate and channels; every
  // link is decoded to stereo (mono doubled, channels past two dropped).
  bool Open(const std::string& path) {
    os::OwnedFd fd = os::OpenRegularFile(path, O_RDONLY);
    if (!fd.valid()) return false;
    std::FILE* f = ::fdopen(fd.get(), "rb");
    if (!f) return false;
    fd.release();  // the stream owns it now
    // On success the library owns the stream and ov_clear closes it.
    if (ov_open(f, &vf_, nullptr, 0) != 0) {
      std::fclose(f);
      return false;
    }
    open_ = true;
    if (!ov_seekable(&vf_)) return false;
    const vorbis_info* vi = ov_info(&vf_, -1);
    const ogg_int64_t total = ov_pcm_total(&vf_, -1);
    if (!vi || vi->rate < 1 || vi->channels < 1 || total < 0) return false;
    rate = int(vi->rate);
    file_channels = vi->channels;
    bits = 0;
    length = std::int64_t(total);
    return true;
  }

  std::int64_t Read(float* out, std::int64_t frames) override {
    std::int64_t total = 0;
    while (total < frames) {
      float** pcm = nullptr;
      int link = 0;
      const int want = int(std::min<std::int64_t>(frames - total, 4096));
      const long got = ov_read_float(&vf_, &pcm, want, &link);
      if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
      if (got <= 0) break;
      const vorbis_info* vi = ov_info(&vf_, link);
      const int channels = vi ? vi->channels : 1;
      for (long i = 0; i < got; ++i) {
        out[2 * (total + i)] = pcm[0][i];
        out[2 * (total + i) + 1] = channels > 1 ? pcm[1][i] : pcm[0][i];
      }
      total += got;
    }
    return total;
  }

  bool Seek(std::int64_t frame) override { return ov_pcm_seek(&vf_, ogg_int64_t(frame)) == 0; }

 private:
  OggVorbis_File vf_;
  bool open_ = false;
};

// IsOggFile: the file begins with an Ogg page. Checked first, so that other
// files are never scanned for one.
bool IsOggFile(const std::string& path) {
  const os::OwnedFd fd = os::OpenRegularFile(path, O_RDONLY);
  if (!fd.valid()) return false;
  char magic[4] = {};
  ssize_t got;
  do {
    got = ::pread(fd.get(), magic, sizeof magic, 0);
  } while (got < 0 && errno == EINTR);
  return got == 4 && std::memcmp(magic, "OggS", 4) == 0;
}

}  // namespace

std::unique_ptr<Decoder> OpenVorbisDecoder(const std::string& path) {
  if (!IsOggFile(path)) return nullptr;
  auto d = std::make_unique<VorbisDecoder>();
  if (!d->Open(path)) return nullptr;
  return d;
}

}  // namespace audio_engine
