// The picture the record form shows for a record without a sleeve picture.
#pragma once
#include <span>

namespace collection {

// DefaultSleeveJpeg: the JPEG bytes of the built-in picture (150 x 150).
std::span<const unsigned char> DefaultSleeveJpeg();

}  // namespace collection
