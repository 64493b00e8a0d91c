// The picture the main window shows while no song sleeve is known.
#pragma once
#include <span>

// DefaultSleeveJpeg: the JPEG bytes of the built-in default sleeve picture.
std::span<const unsigned char> DefaultSleeveJpeg();
