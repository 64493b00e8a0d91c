// Images from JPEG data, copied and scaled, shown by image gadgets; fonts by face with
// metric-compatible fallbacks.
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <filesystem>
#include <fstream>

#include "gui_test_util.h"

namespace {

using namespace guitest;

// Jpeg: a JPEG of a uniform colour, made by the toolkit's own encoder.
std::string Jpeg(int w, int h, QColor colour) {
  // A uniform colour lets the pixel check below compare the decoded result against one known
  // value.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  // If the toolkit cannot write JPEG, the save fails and the returned string is empty, which the
  // first test treats as a reason to skip rather than fail.
  img.save(&buf, "JPG", 95);
  return bytes.toStdString();
}

class Images : public GuiTest {};

TEST_F(Images, JpegFromMemoryAndFileDecodes) {
  const std::string data = Jpeg(150, 150, QColor(200, 40, 40));
  if (data.empty()) GTEST_SKIP() << "the toolkit has no JPEG writer here";
  // The image is caught from memory into the fixed number 0. It is then shrunk to 70 x 70 and its
  // centre pixel is read, which checks that resized pixels keep the fill colour within 6 levels,
  // since JPEG is lossy.
  ASSERT_NE(gui::CatchImage(0, data.data(), data.size()), 0);
  EXPECT_EQ(gui::ImageWidth(0), 150);
  EXPECT_EQ(gui::ImageHeight(0), 150);
  ASSERT_TRUE(gui::ResizeImage(0, 70, 70));
  EXPECT_EQ(gui::ImageWidth(0), 70);
  ASSERT_TRUE(gui::StartDrawing(gui::ImageOutput(0)));
  const gui::Colour c = gui::Point(35, 35);
  gui::StopDrawing();
  EXPECT_NEAR(static_cast<int>(gui::Red(c)), 200, 6);
  EXPECT_NEAR(static_cast<int>(gui::Green(c)), 40, 6);

  const auto dir = ScratchDir();
  const auto file = dir / "sleeve.jpg";
  std::ofstream(file, std::ios::binary) << data;
  // With kAny the layer picks the number, which must lie above kMaxFixedNumber. A missing file and
  // ten bytes that are no JPEG both return 0.
  const auto n = gui::LoadImage(gui::kAny, file.string());
  ASSERT_GT(n, gui::kMaxFixedNumber);
  EXPECT_EQ(gui::ImageWidth(static_cast<int>(n)), 150);
  EXPECT_EQ(gui::LoadImage(gui::kAny, (dir / "missing.jpg").string()), 0);
  EXPECT_EQ(gui::CatchImage(gui::kAny, "not a jpeg", 10), 0);
  gui::FreeImage(static_cast<int>(n));
  EXPECT_FALSE(gui::IsImage(static_cast<int>(n)));
  std::filesystem::remove_all(dir);
}

TEST_F(Images, CopiesAreIndependentAndHandlesFindTheirNumbers) {
  ASSERT_NE(gui::CreateImage(5, 10, 10, gui::Rgb(1, 2, 3)), 0);
  const auto copy = gui::CopyImage(5, gui::kAny);
  ASSERT_NE(copy, 0);
  // The copy is resized to 4 x 3 while image 5 must still report width 10, so the copy does not
  // share its size with its source.
  ASSERT_TRUE(gui::ResizeImage(static_cast<int>(copy), 4, 3));
  EXPECT_EQ(gui::ImageWidth(5), 10);
  EXPECT_EQ(gui::ImageNumberOfHandle(gui::ImageHandle(static_cast<int>(copy))), copy);
  // A handle of 0 matches no image and yields -1. A zero width makes ResizeImage fail, and an
  // unused number makes CopyImage return 0.
  EXPECT_EQ(gui::ImageNumberOfHandle(0), -1);
  EXPECT_FALSE(gui::ResizeImage(5, 0, 10));
  EXPECT_EQ(gui::CopyImage(777, gui::kAny), 0);
}

TEST_F(Images, ImageGadgetShowsACopy) {
  ASSERT_NE(gui::OpenWindow(0, 0, 0, 200, 200, "Sleeve"), 0);
  ASSERT_NE(gui::CreateImage(0, 100, 100, gui::Rgb(9, 9, 9)), 0);
  ASSERT_NE(gui::ImageGadget(19, 10, 10, 100, 100, gui::ImageHandle(0)), 0);
  gui::FreeImage(0);  // the gadget keeps showing its copy
  // The label's pixmap is read after image 0 is freed and must still be 100 wide.
  const QPixmap p = Widget<QLabel>(19)->pixmap();
  EXPECT_EQ(p.width(), 100);
}

TEST(Fonts, MissingFacesFallBackToMetricCompatibleOnes) {
  // This test has no fixture, so it starts the application itself before loading fonts.
  gui::EnsureApplication();
  const auto courier = gui::LoadFont(gui::kAny, "Courier New", 8);
  ASSERT_NE(courier, 0);
  const std::string face = gui::FontFace(static_cast<int>(courier));
  // Either the named face or its metric-compatible substitute passes, and the face actually chosen
  // is printed on failure.
  EXPECT_TRUE(face == "Courier New" || face == "Liberation Mono") << face;
  const auto unknown = gui::LoadFont(gui::kAny, "No Such Face 123", 10, gui::kFontBold);
  ASSERT_NE(unknown, 0);
  // An unknown face falls back to the default face but keeps the requested 10 points. A size of 0
  // fails, while an empty face name with a size succeeds into the fixed number 27 until FreeFont.
  EXPECT_EQ(gui::FontFace(static_cast<int>(unknown)), gui::DefaultFontFace());
  EXPECT_EQ(gui::FontPoints(static_cast<int>(unknown)), 10);
  EXPECT_EQ(gui::LoadFont(27, "Arial", 0), 0);
  EXPECT_NE(gui::LoadFont(27, "", 10, gui::kFontBold), 0);
  EXPECT_TRUE(gui::IsFont(27));
  gui::FreeFont(27);
  EXPECT_FALSE(gui::IsFont(27));
}

}  // namespace
