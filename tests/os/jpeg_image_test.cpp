/*
 * Tests JPEG decoding, reading pictures from files, and area-average scaling. Encode builds test
 * JPEGs in memory with libjpeg's compressor. RedBlue gives a picture with two known colours, so
 * ExpectNear can check decoded pixels within 6 per channel. The file tests write bytes into
 * TestFolder and read them back through both the backslash form from os::SystemPath and plain
 * paths. The ScaleImage cases expect exact bytes that come from area weights.
 */
#include "platform/os/jpeg_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <jpeglib.h>
#include <unistd.h>

#include "platform/os/native_path.h"
#include "test_folder.h"
#include "tests/support/pipe_watch.h"

namespace {

// Encodes `pixels` (RGB, or grey with components = 1) as a JPEG in memory.
std::vector<uint8_t> Encode(int w, int h, int components, const std::vector<uint8_t>& pixels, bool progressive = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  // These are libjpeg's standard error handlers; Encode only ever gets valid dimensions and
  // buffers.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest makes the library allocate mem and set size when compression finishes; the bytes
  // are copied into out before mem is freed.
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  // TRUE forces baseline-compatible quantisation tables at quality 95.
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Row offsets count whole rows of w * components bytes, e.g. row 2 of a 32-wide RGB picture
    // starts at byte 192.
    JSAMPROW row = const_cast<uint8_t*>(pixels.data()) + info.next_scanline * w * components;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::vector<uint8_t> out(mem, mem + size);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return out;
}

// 32 x 16: left half red, right half blue (8x8 blocks do not straddle the edge).
std::vector<uint8_t> RedBlue() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool red = x < 16;
      // Three bytes per pixel: (220, 20, 30) in the red half, (10, 20, 200) in the blue half.
      px.insert(px.end(), {static_cast<uint8_t>(red ? 220 : 10), 20, static_cast<uint8_t>(red ? 30 : 200)});
    }
  return px;
}

void ExpectNear(const uint8_t* px, std::initializer_list<int> rgb, const std::string& where) {
  int i = 0;
  // Allows for JPEG loss of up to 6 per channel; the message uses i - 1 because i has already
  // moved past the channel just checked.
  for (int want : rgb) EXPECT_NEAR(px[i++], want, 6) << where << " channel " << i - 1;
}

os::PixelImage Image(int w, int h, int ch, std::vector<uint8_t> px) { return {w, h, ch, std::move(px)}; }

}  // namespace

TEST(DecodeJpeg, RoundTripBaselineAndProgressive) {
  for (bool progressive : {false, true}) {
    const auto jpeg = Encode(32, 16, 3, RedBlue(), progressive);
    const auto img = os::DecodeJpeg(jpeg);
    ASSERT_TRUE(img) << progressive;
    EXPECT_EQ(img->width, 32);
    EXPECT_EQ(img->height, 16);
    EXPECT_EQ(img->channels, 3);
    ASSERT_EQ(img->pixels.size(), 32u * 16 * 3);
    // (5 * 32 + 3) * 3 = 489 is pixel x = 3, y = 5, well inside the red half; (12 * 32 + 28) * 3
    // is x = 28, y = 12 in the blue half.
    ExpectNear(&img->pixels[(5 * 32 + 3) * 3], {220, 20, 30}, "left");
    ExpectNear(&img->pixels[(12 * 32 + 28) * 3], {10, 20, 200}, "right");
  }
}

TEST(DecodeJpeg, RgbaAndGreyOutput) {
  // The second argument asks for 4 channels. Alpha must be 255, checked on the first pixel and on
  // the last, at index (16 * 32 - 1) * 4 + 3.
  const auto rgba = os::DecodeJpeg(Encode(32, 16, 3, RedBlue()), 4);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->channels, 4);
  ASSERT_EQ(rgba->pixels.size(), 32u * 16 * 4);
  ExpectNear(&rgba->pixels[0], {220, 20, 30, 255}, "rgba");
  EXPECT_EQ(rgba->pixels[(16 * 32 - 1) * 4 + 3], 255);

  // A one-component 8x8 picture of value 77, decoded with the default channel count, comes back as
  // three equal channels.
  const auto grey = os::DecodeJpeg(Encode(8, 8, 1, std::vector<uint8_t>(64, 77)));
  ASSERT_TRUE(grey);
  ExpectNear(&grey->pixels[0], {77, 77, 77}, "grey as RGB");
}

TEST(DecodeJpeg, BrokenDataFailsWithoutEndingTheProgram) {
  const auto jpeg = Encode(32, 16, 3, RedBlue());
  // An empty buffer, a lone start-of-image marker, 1000 bytes that are not JPEG, and a valid file
  // cut to its first 20 bytes must each give an empty optional, and the test must go on running.
  std::vector<std::vector<uint8_t>> bad = {
      {},
      {0xFF, 0xD8},
      std::vector<uint8_t>(1000, 0x42),
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),  // header cut short
  };
  for (size_t i = 0; i < bad.size(); ++i) EXPECT_FALSE(os::DecodeJpeg(bad[i])) << i;
  // A channel count of 2 is refused even for a valid picture.
  EXPECT_FALSE(os::DecodeJpeg(jpeg, 2));  // unsupported channel count

  // Cut inside the picture data: the rows that arrived decode, the rest is filled.
  std::vector<uint8_t> busy;
  // (i * 7919) % 251 gives bytes that vary from pixel to pixel, so the compressed data is long and
  // a cut at two thirds falls inside the picture data rather than the header.
  for (int i = 0; i < 128 * 128 * 3; ++i) busy.push_back(static_cast<uint8_t>((i * 7919) % 251));
  const auto big = Encode(128, 128, 3, busy);
  const auto cut = os::DecodeJpeg(std::vector<uint8_t>(big.begin(), big.begin() + big.size() * 2 / 3));
  ASSERT_TRUE(cut);
  // The cut picture still comes back at its full 128 x 128 x 3 size.
  EXPECT_EQ(cut->pixels.size(), 128u * 128 * 3);
}

TEST(DecodeJpegFile, ReadsThroughASystemPath) {
  const std::string dir = TestFolder();
  const auto jpeg = Encode(32, 16, 3, RedBlue());
  // The file is written through the native path and read through its backslash form; a missing
  // file and a folder both give no picture.
  std::ofstream(dir + "sleeve.jpg", std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
  const auto img = os::DecodeJpegFile(os::SystemPath(dir + "sleeve.jpg"));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 32);
  EXPECT_FALSE(os::DecodeJpegFile(dir + "missing.jpg"));
  EXPECT_FALSE(os::DecodeJpegFile(dir));
}

// A picture file is read only up to kMaxJpegFileBytes: a JPEG followed by
// bytes up to that size still decodes (the decoder ignores what follows its
// end), one byte more and nothing of it is read. The files are sparse, so
// the test costs no disk.
TEST(DecodeJpegFile, AFileAboveTheBoundIsNotRead) {
  const std::string dir = TestFolder();
  const auto jpeg = Encode(32, 16, 3, RedBlue());
  const struct {
    const char* name;
    std::uint64_t size;
    bool decodes;
  } cases[] = {
      {"at.jpg", os::kMaxJpegFileBytes, true},
      {"above.jpg", os::kMaxJpegFileBytes + 1, false},
      {"huge.jpg", std::uint64_t{3} << 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + c.name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    // truncate grows the file with sparse zeros to the exact size of each case: the bound itself,
    // one byte above it, and 3 GiB, which is more than a signed 32-bit count can hold.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.size)), 0);
    const auto img = os::DecodeJpegFile(os::SystemPath(path));
    EXPECT_EQ(img.has_value(), c.decodes);
    if (img) EXPECT_EQ(img->width, 32);
  }
}

// A named pipe in a sleeve's place is no picture, and is not waited for.
TEST(DecodeJpegFile, ANamedPipeIsNotWaitedFor) {
  const std::string dir = TestFolder();
  ASSERT_TRUE(test_support::MakePipe(dir + "sleeve.jpg"));
  // decoded starts true, so if the lambda never ran, the final check fails.
  bool decoded = true;
  EXPECT_TRUE(test_support::EndsWithoutThePipe(dir + "sleeve.jpg",
                                               [&] { decoded = os::DecodeJpegFile(dir + "sleeve.jpg").has_value(); }));
  EXPECT_FALSE(decoded);
}

TEST(ScaleImage, AreaAverageWeights) {
  struct Case { os::PixelImage in; int w, h; std::vector<uint8_t> out; } cases[] = {
      {Image(3, 1, 1, {0, 90, 180}), 1, 1, {90}},
      {Image(2, 1, 1, {0, 255}), 1, 1, {128}},                 // 127.5 rounds up
      {Image(3, 1, 1, {0, 90, 180}), 2, 1, {30, 150}},         // a middle pixel split in halves
      {Image(1, 1, 1, {7}), 3, 2, {7, 7, 7, 7, 7, 7}},         // enlarging repeats
      {Image(2, 2, 1, {0, 100, 200, 40}), 1, 1, {85}},
      {Image(2, 1, 3, {10, 20, 30, 30, 40, 50}), 1, 1, {20, 30, 40}},
      {Image(4, 1, 1, {0, 0, 100, 100}), 2, 1, {0, 100}},
  };
  for (const auto& c : cases) {
    const auto out = os::ScaleImage(c.in, c.w, c.h);
    EXPECT_EQ(out.width, c.w);
    EXPECT_EQ(out.height, c.h);
    EXPECT_EQ(out.channels, c.in.channels);
    EXPECT_EQ(out.pixels, c.out) << testing::PrintToString(c.in.pixels);
  }
}

TEST(ScaleImage, UniformStaysUniformAndBadInputGivesEmpty) {
  // A 7x5 picture of 201 scaled to 3x4 must stay exactly 201, so the weights add up to one with no
  // drift from rounding.
  const auto uniform = os::ScaleImage(Image(7, 5, 3, std::vector<uint8_t>(7 * 5 * 3, 201)), 3, 4);
  EXPECT_EQ(uniform.pixels, std::vector<uint8_t>(3 * 4 * 3, 201));
  // A zero-size source, a zero target width and a pixel buffer smaller than width * height *
  // channels each give empty pixels.
  EXPECT_TRUE(os::ScaleImage(Image(0, 0, 3, {}), 2, 2).pixels.empty());
  EXPECT_TRUE(os::ScaleImage(Image(2, 2, 1, {1, 2, 3, 4}), 0, 2).pixels.empty());
  EXPECT_TRUE(os::ScaleImage(Image(2, 2, 1, {1, 2}), 1, 1).pixels.empty());  // buffer too small
}

TEST(ScaleImage, DecodedSleeveShrinksWithoutMixingHalves) {
  const auto img = os::DecodeJpeg(Encode(32, 16, 3, RedBlue()));
  ASSERT_TRUE(img);
  // From 32x16 to 4x2, each output pixel covers an 8x8 source block, so the left two columns lie
  // wholly in the red half and the right two in the blue.
  const auto small = os::ScaleImage(*img, 4, 2);
  ASSERT_EQ(small.pixels.size(), 4u * 2 * 3);
  ExpectNear(&small.pixels[0], {220, 20, 30}, "left");
  ExpectNear(&small.pixels[(1 * 4 + 3) * 3], {10, 20, 200}, "right");
}
