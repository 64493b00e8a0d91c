// The toolkit widget behind a canvas gadget: a picture of its own size, shown as drawn,
// and the pointer, button, wheel and key input turned into canvas events.
#pragma once
#include <QImage>
#include <QWidget>

namespace gui::detail {

class CanvasWidget : public QWidget {
 public:
  CanvasWidget(int number, bool keyboard);
  // picture: the canvas's image, first brought to the widget's current size (a canvas
  // drawn on before its window was ever shown has had no resize yet).
  QImage& picture() {
    FitPicture();
    return picture_;
  }
  // Attributes of the canvas event fetched last.
  int eventX = 0, eventY = 0, eventWheel = 0, eventKey = 0;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void FitPicture();
  int number_;
  QImage picture_;
  int wheelRemainder_ = 0;       // eighths of a degree not yet making a whole notch
  bool rightDoublePressed_ = false;
};

// KeyCode: the code a canvas reports for a toolkit key.
int KeyCode(int qtKey);

}  // namespace gui::detail
