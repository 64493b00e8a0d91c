// The cursor label's font: the largest bold size up to 16 points at which a whole
// time text fits the label.
#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "waveview/cursor_font.h"

namespace {

int WidthAt(int points) {
  const auto font = gui::LoadFont(gui::kAny, gui::DefaultFontFace(), points, gui::kFontBold);
  const int w = gui::FontTextWidth(gui::FontHandle(static_cast<int>(font)), "00:00.0000");
  gui::FreeFont(static_cast<int>(font));
  return w;
}

int HeightAt(int points) {
  const auto font = gui::LoadFont(gui::kAny, gui::DefaultFontFace(), points, gui::kFontBold);
  const int h = gui::FontLineHeight(gui::FontHandle(static_cast<int>(font)));
  gui::FreeFont(static_cast<int>(font));
  return h;
}

TEST(CursorFont, TheLargestBoldSizeThatFitsUpToSixteen) {
  gui::EnsureApplication();
  // The label's design size (120 x 27 after the height factor), wider, higher,
  // larger and narrower ones.
  for (auto [w, h] : {std::pair{120, 27}, {180, 27}, {120, 54}, {240, 54}, {60, 27}, {1000, 1000}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const int points = CursorFontPoints(w, h);
    ASSERT_GE(points, 7);
    ASSERT_LE(points, 16);
    if (points > 7) {
      EXPECT_LE(WidthAt(points), w);
      EXPECT_LE(HeightAt(points), h);
    }
    if (points < 16) EXPECT_TRUE(WidthAt(points + 1) > w || HeightAt(points + 1) > h) << "one size larger fits";
  }
  // Where 16 points fit, the size is 16.
  EXPECT_EQ(CursorFontPoints(1000, 1000), 16);
}

}  // namespace
