// Numbered images: created, decoded from JPEG (the OS layer's libjpeg decoder), copied,
// scaled (the OS layer's area-averaging scaler) and freed.
#include "platform/gui/images.h"

#include <span>

#include "platform/gui/internal.h"
#include "platform/os/jpeg_image.h"

namespace gui {
namespace detail {

namespace {
// Reads only the first three bytes of each pixel, so each pixel needs at least three channels; row
// y starts at y * width * channels, e.g. row 2 of a 10-wide 3-channel image starts at byte 60.
QImage FromPixels(const os::PixelImage& p) {
  QImage img(p.width, p.height, QImage::Format_RGB32);
  for (int y = 0; y < p.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    const uint8_t* src = p.pixels.data() + static_cast<size_t>(y) * p.width * p.channels;
    for (int x = 0; x < p.width; ++x, src += p.channels) line[x] = qRgb(src[0], src[1], src[2]);
  }
  return img;
}

// Always three channels: the fourth byte of each RGB32 pixel is dropped, so the buffer holds width
// * height * 3 bytes.
os::PixelImage ToPixels(const QImage& img) {
  os::PixelImage p;
  p.width = img.width();
  p.height = img.height();
  p.channels = 3;
  p.pixels.resize(static_cast<size_t>(p.width) * p.height * 3);
  uint8_t* dst = p.pixels.data();
  for (int y = 0; y < p.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < p.width; ++x) {
      *dst++ = static_cast<uint8_t>(qRed(line[x]));
      *dst++ = static_cast<uint8_t>(qGreen(line[x]));
      *dst++ = static_cast<uint8_t>(qBlue(line[x]));
    }
  }
  return p;
}
}  // namespace

// Store: puts the image under the number (replacing one under a fixed number) and
// returns the creation result.
std::int64_t StoreImage(int number, QImage img) {
  auto& s = S();
  // Both checks come before Assign, so a refused creation does not use up an assigned number.
  if (!ValidNumber(number) || img.isNull()) return 0;
  const int n = Assign(number, s.nextImage);
  auto rec = std::make_unique<ImageRec>();
  // Every stored image is kept as Format_RGB32, which ToPixels needs because it reads each scan
  // line as 32-bit QRgb values.
  rec->image = img.convertToFormat(QImage::Format_RGB32);
  ImageRec* raw = rec.get();
  // Assigning into the map destroys any earlier record under a fixed number, so that record's old
  // handle no longer resolves.
  s.images[n] = std::move(rec);
  // kAny gives the assigned number, which is at least kFirstAssignedNumber; a fixed number gives
  // the record's address, so even fixed number 0 yields a nonzero result.
  return number == kAny ? n : static_cast<std::int64_t>(reinterpret_cast<Handle>(raw));
}

QImage ImageCopy(Handle image) {
  ImageRec* r = ImageFromHandle(image);
  // copy() gives pixels of their own, so later changes to the stored image do not reach the
  // caller.
  return r ? r->image.copy() : QImage();
}

}  // namespace detail

using namespace detail;

std::int64_t CreateImage(int number, int width, int height, Colour background) {
  // A size below 1 returns 0 before anything is allocated.
  if (width < 1 || height < 1) return 0;
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(QColor(static_cast<int>(Red(background)), static_cast<int>(Green(background)),
                  static_cast<int>(Blue(background))));
  return StoreImage(number, std::move(img));
}

std::int64_t LoadImage(int number, std::string_view path) {
  // S() runs first so that the toolkit application exists before any QImage is built.
  S();
  auto p = os::DecodeJpegFile(path, 3);
  if (!p || p->width < 1 || p->height < 1) return 0;
  return StoreImage(number, FromPixels(*p));
}

std::int64_t CatchImage(int number, const void* data, std::size_t size) {
  S();
  if (data == nullptr || size == 0) return 0;
  auto p = os::DecodeJpeg(std::span<const uint8_t>(static_cast<const uint8_t*>(data), size), 3);
  if (!p || p->width < 1 || p->height < 1) return 0;
  return StoreImage(number, FromPixels(*p));
}

std::int64_t CopyImage(int source, int number) {
  ImageRec* r = FindImage(source);
  if (r == nullptr) return 0;
  // The copy is taken before StoreImage replaces a record, so CopyImage(5, 5) still stores the old
  // pixels.
  return StoreImage(number, r->image.copy());
}

bool ResizeImage(int image, int width, int height) {
  ImageRec* r = FindImage(image);
  if (r == nullptr || width < 1 || height < 1) return false;
  // An unchanged size returns true without rescaling, leaving the pixels untouched.
  if (r->image.width() == width && r->image.height() == height) return true;
  // Goes through a 3-byte-per-pixel buffer for os::ScaleImage and back into an RGB32 QImage.
  r->image = FromPixels(os::ScaleImage(ToPixels(r->image), width, height));
  return true;
}

void FreeImage(int image) { S().images.erase(image); }
bool IsImage(int image) { return FindImage(image) != nullptr; }

int ImageWidth(int image) {
  ImageRec* r = FindImage(image);
  // Real sizes are at least 1, so -1 marks an unknown image.
  return r ? r->image.width() : -1;
}

int ImageHeight(int image) {
  ImageRec* r = FindImage(image);
  return r ? r->image.height() : -1;
}

// An unknown image gives a null pointer, which converts to handle 0.
Handle ImageHandle(int image) { return reinterpret_cast<Handle>(FindImage(image)); }

// The handle is the record's address, found by a linear scan over all images.
int ImageNumberOfHandle(Handle handle) {
  if (handle == 0) return -1;
  for (auto& [n, rec] : S().images)
    if (reinterpret_cast<Handle>(rec.get()) == handle) return n;
  return -1;
}

std::vector<int> LiveImages() {
  std::vector<int> out;
  // std::map yields the numbers in ascending order.
  for (auto& [n, rec] : S().images) out.push_back(n);
  return out;
}

}  // namespace gui
