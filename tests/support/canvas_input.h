// The waveform canvas as the editors' tests use it: mouse input as the toolkit
// delivers it, the pixels it shows, and the check that the view holds no file.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include "platform/gui/gui.h"
#include "waveview/wave_view_state.h"

namespace test_support {

// CanvasMouse: a mouse event of `type` on the canvas gadget `canvas` at (x, y)
// of the canvas, with the pointer put there and `held` the buttons held after
// it. A point beside the canvas is sent to it too, as the toolkit does while
// a button is held over it. Press and release are of the left button.
inline void CanvasMouse(int canvas, QEvent::Type type, int x, int y, Qt::MouseButtons held) {
  auto* widget = reinterpret_cast<QWidget*>(gui::GadgetHandle(canvas));
  const QPointF p(x, y);
  QCursor::setPos(widget->mapToGlobal(p.toPoint()));
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, p, widget->mapToGlobal(p), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &e);
}

// CanvasPixel: the colour the canvas shows at (x, y).
inline gui::Colour CanvasPixel(int canvas, int x, int y) {
  if (!gui::StartDrawing(gui::CanvasOutput(canvas))) return 0xFFFFFFFFu;
  const gui::Colour c = gui::Point(x, y);
  gui::StopDrawing();
  return c;
}

// ExpectViewHoldsNoFile: the embedded view holds no file: no stream, no
// preview, no lane on its 198-row canvas (the placeholder), and Play, the
// zoom buttons, Scale and the marker combo and buttons disabled.
inline void ExpectViewHoldsNoFile() {
  EXPECT_EQ(WaveView.decodeStream, 0u);
  EXPECT_EQ(WaveView.playStream, 0u);
  EXPECT_EQ(gui::GetGadgetText(WaveHost.playButton), "Play");
  for (int y : {49, 99, 148})
    EXPECT_EQ(CanvasPixel(WaveHost.canvas, 300, y), gui::Rgb(0, 0, 0)) << "no lane at row " << y;
  for (int g : {WaveHost.playButton, WaveHost.zoomInButton, WaveHost.zoomOutButton, WaveHost.zoomFullButton,
                WaveHost.zoomToSelectionButton, WaveHost.scaleTrackBar, WaveHost.markerCombo, WaveHost.markerAddButton,
                WaveHost.markerDeleteButton})
    EXPECT_TRUE(gui::IsGadgetDisabled(g)) << "control " << g;
}

}  // namespace test_support
