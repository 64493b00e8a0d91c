// The multi-line editor gadget's widget; the exact text lives in the gadget's record.
#pragma once
#include <QPlainTextEdit>

namespace gui::detail {

class EditorWidget : public QPlainTextEdit {
 public:
  explicit EditorWidget(int number);
};

}  // namespace gui::detail
