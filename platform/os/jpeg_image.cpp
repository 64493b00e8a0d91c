#include "platform/os/jpeg_image.h"

#include <csetjmp>
#include <algorithm>
#include <cstdio>
#include <string>

#include <jpeglib.h>

#include "platform/os/files.h"

namespace os {
namespace {

// libjpeg reports fatal errors through error_exit, which by default ends the
// process; ours jumps back to the decoder instead. The jump crosses only the
// library's C frames and our own plain locals, never a C++ destructor.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

[[noreturn]] void OnFatalError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // warnings (e.g. extraneous bytes) are not printed

// Holds the decompressor so that it is destroyed on every path, the jump included.
struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorManager err{};
  bool created = false;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

// Runs the libjpeg calls; returns false when the library reported an error.
// `out` is sized before any row is written, so the jump never leaves a
// half-built object behind.
bool DecodeInto(Decompressor& d, std::span<const uint8_t> data, int channels, PixelImage& out) {
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&d.info);
  d.created = true;
  jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;
  d.info.out_color_space = channels == 4 ? JCS_EXT_RGBA : JCS_RGB;
  jpeg_start_decompress(&d.info);
  if (d.info.output_components != channels) return false;
  out.width = static_cast<int>(d.info.output_width);
  out.height = static_cast<int>(d.info.output_height);
  out.channels = channels;
  const size_t stride = static_cast<size_t>(out.width) * static_cast<size_t>(channels);
  out.pixels.assign(stride * static_cast<size_t>(out.height), 0);
  while (d.info.output_scanline < d.info.output_height) {
    JSAMPROW row = out.pixels.data() + stride * d.info.output_scanline;
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
  }
  jpeg_finish_decompress(&d.info);
  return true;
}

}  // namespace

std::optional<PixelImage> DecodeJpeg(std::span<const uint8_t> data, int channels) {
  if ((channels != 3 && channels != 4) || data.size() < 4) return std::nullopt;
  Decompressor d;
  d.info.err = jpeg_std_error(&d.err.base);
  d.err.base.error_exit = OnFatalError;
  d.err.base.emit_message = OnMessage;
  PixelImage out;
  if (!DecodeInto(d, data, channels, out)) return std::nullopt;
  return out;
}

std::optional<PixelImage> DecodeJpegFile(std::string_view path, int channels) {
  const auto bytes = ReadWholeFile(path, kMaxJpegFileBytes);
  if (!bytes) return std::nullopt;
  return DecodeJpeg(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()),
                    channels);
}

PixelImage ScaleImage(const PixelImage& image, int width, int height) {
  PixelImage out;
  if (width <= 0 || height <= 0 || image.width <= 0 || image.height <= 0 || image.channels <= 0 ||
      image.pixels.size() < static_cast<size_t>(image.width) * image.height * image.channels)
    return out;
  out.width = width;
  out.height = height;
  out.channels = image.channels;
  const int ch = image.channels;
  out.pixels.resize(static_cast<size_t>(width) * height * ch);

  // Source span of target index i along an axis of `src` pixels scaled to `dst`:
  // [i*src/dst, (i+1)*src/dst), in units of 1/dst source pixels so that all
  // arithmetic stays exact in integers.
  struct Span { int first, last; int64_t start, end; };  // start/end in 1/dst units
  auto span_of = [](int i, int src, int dst) {
    Span s;
    s.start = static_cast<int64_t>(i) * src;
    s.end = static_cast<int64_t>(i + 1) * src;
    s.first = static_cast<int>(s.start / dst);
    s.last = static_cast<int>((s.end - 1) / dst);
    return s;
  };
  // Weight of source pixel p within the span, in 1/dst units.
  auto weight = [](const Span& s, int p, int dst) {
    const int64_t lo = std::max<int64_t>(s.start, static_cast<int64_t>(p) * dst);
    const int64_t hi = std::min<int64_t>(s.end, static_cast<int64_t>(p + 1) * dst);
    return hi - lo;
  };

  std::vector<int64_t> acc(static_cast<size_t>(ch));
  for (int y = 0; y < height; ++y) {
    const Span sy = span_of(y, image.height, height);
    for (int x = 0; x < width; ++x) {
      const Span sx = span_of(x, image.width, width);
      std::fill(acc.begin(), acc.end(), 0);
      int64_t total = 0;
      for (int py = sy.first; py <= sy.last; ++py) {
        const int64_t wy = weight(sy, py, height);
        const uint8_t* row = image.pixels.data() + (static_cast<size_t>(py) * image.width) * ch;
        for (int px = sx.first; px <= sx.last; ++px) {
          const int64_t w = wy * weight(sx, px, width);
          total += w;
          for (int c = 0; c < ch; ++c) acc[c] += w * row[static_cast<size_t>(px) * ch + c];
        }
      }
      uint8_t* dst = out.pixels.data() + (static_cast<size_t>(y) * width + x) * ch;
      for (int c = 0; c < ch; ++c) dst[c] = static_cast<uint8_t>((acc[c] + total / 2) / total);
    }
  }
  return out;
}

}  // namespace os
