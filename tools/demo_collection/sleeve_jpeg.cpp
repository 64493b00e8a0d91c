#include "tools/demo_collection/sleeve_jpeg.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "tools/demo_collection/demo_random.h"

namespace demo {

namespace {

// JpegError: libjpeg's error manager with the place to jump back to.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// OnJpegError: libjpeg must not return from its error handler; jump back to
// the encoder, which cleans up.
[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// JpegOutput: where libjpeg puts the compressed bytes (malloc'ed, grown by the
// library); owned by the caller so that it survives a longjmp out of the encoder.
struct JpegOutput {
  unsigned char* data = nullptr;
  unsigned long size = 0;
};

// CompressToMemory: the libjpeg part, kept free of C++ objects with destructors
// because a longjmp may leave it. False on failure; `out->data` must be freed
// by the caller in every case.
bool CompressToMemory(const unsigned char* rgb, int width, int height, int quality, JpegOutput* out) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegError;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &out->data, &out->size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<unsigned char*>(rgb + static_cast<size_t>(cinfo.next_scanline) * width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

struct Rgb {
  double r, g, b;
};

// ToByte: a colour channel as the byte of a pixel buffer: kept in 0 to 255
// and truncated through an unsigned byte, since a value above 127 does not
// fit a (signed) char directly.
char ToByte(double channel) {
  return static_cast<char>(static_cast<unsigned char>(std::clamp(channel, 0.0, 255.0)));
}

// Mix: the colour `t` of the way from `a` to `b`.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// RandomColour: a saturated colour drawn from `rng`.
Rgb RandomColour(DemoRandom& rng) {
  // A saturated colour: one channel high, one low, one anywhere.
  double c[3] = {rng.Uniform() * 255.0, 230.0 + rng.Uniform() * 25.0, 20.0 + rng.Uniform() * 40.0};
  for (int i = 2; i > 0; --i) std::swap(c[i], c[rng.Int(0, i)]);
  return {c[0], c[1], c[2]};
}

}  // namespace

std::string EncodeJpeg(const std::string& rgb, int width, int height, int quality) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3) return {};
  JpegOutput output;
  const bool ok =
      CompressToMemory(reinterpret_cast<const unsigned char*>(rgb.data()), width, height, quality, &output);
  std::string bytes;
  if (ok && output.data) bytes.assign(reinterpret_cast<const char*>(output.data), output.size);
  std::free(output.data);
  return bytes;
}

std::string MakeSleeveJpeg(uint64_t seed, int size) {
  DemoRandom rng(seed);
  const Rgb top = RandomColour(rng);
  const Rgb bottom = RandomColour(rng);
  const Rgb stripe = RandomColour(rng);
  const double disc_x = size * (0.55 + 0.2 * rng.Uniform());
  const double disc_y = size * (0.35 + 0.3 * rng.Uniform());
  const double disc_r = size * (0.28 + 0.1 * rng.Uniform());
  const int stripes = rng.Int(2, 5);
  const double stripe_angle = rng.Uniform() * 3.14159;
  const double ca = std::cos(stripe_angle);
  const double sa = std::sin(stripe_angle);

  std::string rgb(static_cast<size_t>(size) * size * 3, '\0');
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgb c = Mix(top, bottom, static_cast<double>(y) / size);
      // Diagonal stripes across the sleeve.
      const double u = (x * ca + y * sa) / size * stripes;
      if (u - std::floor(u) < 0.18) c = Mix(c, stripe, 0.7);
      // The record: black vinyl with grooves and a coloured centre label.
      const double dx = x - disc_x;
      const double dy = y - disc_y;
      const double d = std::sqrt(dx * dx + dy * dy);
      if (d < disc_r) {
        if (d < disc_r * 0.05) {
          c = {230, 230, 230};
        } else if (d < disc_r * 0.33) {
          c = Mix(stripe, top, 0.3);
        } else {
          const double groove = 0.5 + 0.5 * std::sin(d * 1.7);
          const double shine = 20.0 * std::max(0.0, (dx - dy) / (d + 1.0));
          const double v = 18.0 + 10.0 * groove + shine;
          c = {v, v, v};
        }
      }
      const size_t i = (static_cast<size_t>(y) * size + x) * 3;
      rgb[i] = ToByte(c.r);
      rgb[i + 1] = ToByte(c.g);
      rgb[i + 2] = ToByte(c.b);
    }
  }
  return EncodeJpeg(rgb, size, size, 88);
}

}  // namespace demo
