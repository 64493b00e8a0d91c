// The multi-line editor: a user's edit marks the gadget's exact text as superseded and
// raises one change event; the program's own changes do neither.
#include "platform/gui/editor_widget.h"

#include "platform/gui/internal.h"

namespace gui::detail {

EditorWidget::EditorWidget(int number) {
  QObject::connect(this, &QPlainTextEdit::textChanged, [number] {
    if (InProgramChange()) return;
    if (GadgetRec* g = FindGadget(number)) g->userEdited = true;
    QueueGadgetEvent(number, kTypeChange);
  });
}

}  // namespace gui::detail
