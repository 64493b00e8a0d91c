#include "tests/support/control_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace test_support {

int ShownHeight(const ControlRow& c) {
  if (c.kind == gui::Kind::kCanvas) return c.h;
  const float v = static_cast<float>(c.h) * 0.9f;
  return static_cast<int>(std::nearbyint(v));
}

void ExpectControlTable(std::span<const ControlRow> rows, int window) {
  for (const ControlRow& c : rows) {
    SCOPED_TRACE("control " + std::to_string(c.number));
    ASSERT_TRUE(gui::IsGadget(c.number));
    EXPECT_EQ(gui::GadgetKind(c.number), c.kind);
    EXPECT_EQ(gui::GadgetWindow(c.number), window);
    EXPECT_EQ(gui::GadgetX(c.number), c.x);
    EXPECT_EQ(gui::GadgetY(c.number), c.y);
    EXPECT_EQ(gui::GadgetWidth(c.number), c.w);
    EXPECT_EQ(gui::GadgetHeight(c.number), ShownHeight(c));
    if (c.text) {
      EXPECT_EQ(gui::GetGadgetText(c.number), c.text);
    }
    EXPECT_EQ(!gui::IsGadgetDisabled(c.number), c.enabled);
    EXPECT_EQ(gui::IsGadgetHidden(c.number), c.hidden);
  }
}

}  // namespace test_support
