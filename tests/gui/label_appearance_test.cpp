// Labels as the user sees them: the alignment flags place the text, and the text and
// background colours set by the program are the ones painted.
#include <QImage>
#include <QPixmap>

#include "gui_test_util.h"

namespace {

using namespace guitest;

constexpr int kWin = 4;

using LabelAppearance = GuiTest;

// InkColumns: the first and last column holding a pixel close to `ink`, or {-1, -1}.
std::pair<int, int> InkColumns(const QImage& image, QColor ink) {
  // Columns are scanned left to right, and each column only until its first close pixel, so first
  // and last are the outermost columns holding ink. Close means the summed absolute RGB difference
  // is below 90.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 90) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  return {first, last};
}

TEST_F(LabelAppearance, AlignmentAndColoursArePainted) {
  ASSERT_NE(gui::OpenWindow(kWin, 0, 0, 400, 200, "Labels"), 0);
  struct Case {
    int gadget;
    unsigned flags;
    const char* where;
  };
  const Case cases[] = {{1, 0, "left"}, {2, gui::kLabelCenter, "centre"}, {3, gui::kLabelRight, "right"}};
  const int width = 300;
  for (const auto& c : cases) {
    // The three 300-wide labels are stacked 40 pixels apart, each red on blue, so every case is
    // grabbed with the same size and colours and differs only in its flags.
    ASSERT_NE(gui::LabelGadget(c.gadget, 10, 10 + 40 * (c.gadget - 1), width, 30, "Ab", c.flags), 0);
    gui::SetGadgetColour(c.gadget, gui::ColourRole::kText, gui::Rgb(255, 0, 0));
    gui::SetGadgetColour(c.gadget, gui::ColourRole::kBackground, gui::Rgb(0, 0, 255));
  }
  Drain();
  for (const auto& c : cases) {
    const QImage image = Widget(c.gadget)->grab().toImage();
    ASSERT_EQ(image.width(), width) << c.where;
    // Opposite corners must both be blue, so the background must fill the whole widget, not just
    // the area behind the text.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 255)) << c.where << ": background";
    EXPECT_EQ(image.pixelColor(width - 1, image.height() - 1), QColor(0, 0, 255)) << c.where << ": background";
    const auto [first, last] = InkColumns(image, QColor(255, 0, 0));
    ASSERT_GE(first, 0) << c.where << ": no text in the text colour";
    const int middle = (first + last) / 2;
    // With width 300, left text must end before column 100, centred text must have its middle
    // within 15 of column 150, and right text must start after column 200.
    if (c.flags == 0) {
      EXPECT_LT(last, width / 3) << c.where;
    } else if (c.flags == gui::kLabelCenter) {
      EXPECT_NEAR(middle, width / 2, 15) << c.where;
    } else {
      EXPECT_GT(first, 2 * width / 3) << c.where;
    }
  }
}

}  // namespace
