// JPEG pictures (sleeves) decoded to plain pixel buffers, and scaled.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace os {

struct PixelImage {
  int width = 0;
  int height = 0;
  int channels = 3;             // 3: R G B, 4: R G B A (alpha always 255 from a JPEG)
  std::vector<uint8_t> pixels;  // rows top to bottom, width * channels bytes each, no padding
};

// DecodeJpeg: decodes a baseline or progressive JPEG (colour or grey) from
// memory into `channels` (3 or 4) per pixel. nullopt for data that is not a
// JPEG, whose header is broken, or whose colour space cannot be converted
// (CMYK). Data cut short after the header decodes as far as it goes, the rest
// grey, as viewers show it. A broken file never ends the program.
std::optional<PixelImage> DecodeJpeg(std::span<const uint8_t> data, int channels = 3);

// kMaxJpegFileBytes: the largest picture file DecodeJpegFile reads. A sleeve
// is a few hundred kilobytes, a large scan a few megabytes; a bigger file is
// no sleeve, and reading and decoding it would hold the window for seconds.
inline constexpr std::uint64_t kMaxJpegFileBytes = std::uint64_t{16} << 20;

// DecodeJpegFile: DecodeJpeg of the file at the system path `path`; nullopt
// for anything but a regular file (never waiting on a named pipe) and for a
// file larger than kMaxJpegFileBytes, which is not read.
std::optional<PixelImage> DecodeJpegFile(std::string_view path, int channels = 3);

// ScaleImage: `image` resampled to width x height (both at least 1) by area
// averaging: every target pixel is the mean of the source area it covers,
// partial pixels weighted by their share, so shrinking never aliases and a
// uniform image stays exactly uniform. Enlarging repeats pixels (nearest).
// An empty image or a non-positive size gives an empty image.
PixelImage ScaleImage(const PixelImage& image, int width, int height);

}  // namespace os
