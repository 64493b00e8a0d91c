// Numbered images (24-bit colour). JPEG pictures come from files or memory through
// libjpeg. Creation routines take a fixed number or kAny and return 0 on failure, else
// the assigned number (kAny) or the image's handle; an image under the same fixed number
// is replaced.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/gui/types.h"

namespace gui {

std::int64_t CreateImage(int number, int width, int height, Colour background = 0);
// LoadImage: a JPEG file; the path is in the system's form (mapped to the native path).
// 0 for what os::DecodeJpegFile refuses (a named pipe, a file above its size bound).
std::int64_t LoadImage(int number, std::string_view path);
// CatchImage: a JPEG held in memory.
std::int64_t CatchImage(int number, const void* data, std::size_t size);
// CopyImage: a new image with the pixels of `source`.
std::int64_t CopyImage(int source, int number);
// ResizeImage: smooth scaling to width x height; false for an unknown image or a size
// below 1.
bool ResizeImage(int image, int width, int height);
void FreeImage(int image);
bool IsImage(int image);
int ImageWidth(int image);     // -1 for an unknown image
int ImageHeight(int image);
Handle ImageHandle(int image); // 0 for an unknown image
// ImageNumberOfHandle: the number of the live image with that handle, or -1.
int ImageNumberOfHandle(Handle handle);
std::vector<int> LiveImages();

}  // namespace gui
