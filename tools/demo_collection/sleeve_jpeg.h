// Sleeve pictures of the demo songs: a generated record sleeve, JPEG-encoded in
// memory with libjpeg.
#pragma once
#include <cstdint>
#include <string>

namespace demo {

// MakeSleeveJpeg: a `size` x `size` picture drawn from `seed` (a colour
// gradient, a record half out of its sleeve, a few stripes), as JPEG bytes.
// Empty when the encoder fails.
std::string MakeSleeveJpeg(uint64_t seed, int size);

// EncodeJpeg: `rgb` (width x height pixels, 3 bytes each, rows top down) as a
// baseline JPEG of the given quality. Empty on failure.
std::string EncodeJpeg(const std::string& rgb, int width, int height, int quality);

}  // namespace demo
