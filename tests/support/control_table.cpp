/*
 * Checks a window's live gadgets against a table of design rows, and checks that its shown
 * controls do not paint over each other. ExpectControlTable compares each row's kind, window,
 * place, size, text and states, with heights compared through ShownHeight. ExpectNothingOverlaps
 * first turns each row into the area it paints through PaintedArea, then tests every pair of those
 * areas.
 */
#include "tests/support/control_table.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

int ShownHeight(const ControlRow& c) {
  // The product is taken in float before rounding, so it matches the float scaling; nearbyint in
  // the default rounding mode sends a half to the even neighbour. For example, h = 10 gives 9.
  const float v = static_cast<float>(c.h) * 0.9f;
  return static_cast<int>(std::nearbyint(v));
}

void ExpectControlTable(std::span<const ControlRow> rows, int window) {
  for (const ControlRow& c : rows) {
    SCOPED_TRACE("control " + std::to_string(c.number));
    // An ASSERT ends only this function, which is why callers wrap it; the rows after a missing
    // gadget go unchecked.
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

namespace {

// PaintedArea: where a shown control paints, in its window's coordinates.
std::optional<QRect> PaintedArea(const ControlRow& c) {
  // Without a widget or when hidden, a control paints nothing and is left out of the overlap
  // check.
  auto* w = reinterpret_cast<QWidget*>(gui::GadgetHandle(c.number));
  if (w == nullptr || gui::IsGadgetHidden(c.number)) return std::nullopt;
  const QRect box = w->geometry();
  QRect inside = QRect(QPoint(0, 0), box.size());
  // A label counts only its word-wrapped text's bounding box inside its contents rectangle,
  // clipped to the widget.
  if (auto* label = qobject_cast<QLabel*>(w)) {
    inside = label->fontMetrics()
                 .boundingRect(label->contentsRect(), static_cast<int>(label->alignment()) | Qt::TextWordWrap,
                               label->text())
                 .intersected(inside);
  } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
    // The style's click rectangle of a check box covers both the box and its text.
    QStyleOptionButton option;
    option.initFrom(check);
    option.text = check->text();
    inside = check->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, check).intersected(inside);
  }
  if (inside.isEmpty()) return std::nullopt;
  // Widget-local coordinates move to the window's by the widget's top-left in its parent.
  return inside.translated(box.topLeft());
}

}  // namespace

void ExpectNothingOverlaps(std::span<const ControlRow> rows) {
  std::vector<std::pair<int, QRect>> areas;
  for (const ControlRow& c : rows)
    if (auto area = PaintedArea(c)) areas.emplace_back(c.number, *area);
  // Starting j at i + 1 tests each unordered pair once and never an area against itself.
  for (size_t i = 0; i < areas.size(); ++i) {
    for (size_t j = i + 1; j < areas.size(); ++j) {
      const QRect& a = areas[i].second;
      const QRect& b = areas[j].second;
      EXPECT_FALSE(a.intersects(b)) << "controls " << areas[i].first << " (" << a.x() << "," << a.y() << " "
                                    << a.width() << "x" << a.height() << ") and " << areas[j].first << " ("
                                    << b.x() << "," << b.y() << " " << b.width() << "x" << b.height()
                                    << ") paint over each other";
    }
  }
}

}  // namespace test_support
